#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>

// Base of the persisted records: a scene component that loads and saves one payload through
// DataManager under its own key. DataManager calls the hooks in this order at start: LoadData,
// then NewData when nothing was stored (or UpdateData when the stored payload asks for a
// migration), then Initiate. The base knows nothing of the registry: the registry gives it the
// check of what is stored before the first hook.
class GameData : public wp::Component {
public:
    virtual void Initiate() { }
    // Builds the payload of a new user (not saved until the next save).
    virtual void NewData() { }
    // Migrates an older payload.
    virtual void UpdateData() { }
    virtual void Delete() { }
    virtual void SaveData() { }
    virtual void LoadData() { }
    // Whether a payload is stored under GetName() (false before the registry gave its check).
    virtual bool HasData();
    void SetStoredCheck(std::function<bool(const std::string& key)> isStored) { _isStored = std::move(isStored); }
    virtual bool HasUpdateData() { return false; }
    // Waits one frame; kept for records that do their work over several frames.
    virtual wp::Routine ProcessData();
    // The record's key: the full name of the record's class.
    virtual std::string GetName() const;

private:
    std::function<bool(const std::string& key)> _isStored;
};
