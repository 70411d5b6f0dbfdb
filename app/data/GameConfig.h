#pragma once

// Base of every configuration record: a read-only table authored with the app and loaded from the
// content folder at start. DataManager finds a record by its exact class.
class GameConfig {
public:
    virtual ~GameConfig() = default;
};
