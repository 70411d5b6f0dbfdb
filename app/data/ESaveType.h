#pragma once

// Where DataManager keeps the persisted records.
enum class ESaveType {
    Preferences = 0, // the runtime's key-value preferences
    File = 1,        // one file per record in the save folder
};
