#pragma once
#include "engine/platform/DeviceInfo.h"

#include <filesystem>
#include <string>

namespace wp {

// Device identifier of a desktop or Linux phone. It is derived from the system's machine id
// (/etc/machine-id) by a keyed hash with an application key, as systemd asks of applications, so
// the raw machine id never leaves this class. Where there is no machine id, a random id is made
// once and kept in the data folder ("device-id"), which is stable for as long as that folder is.
class MachineDeviceInfo : public DeviceInfo {
public:
    explicit MachineDeviceInfo(std::filesystem::path dataFolder,
        std::filesystem::path machineIdFile = "/etc/machine-id");

    std::string DeviceUniqueIdentifier() override;

private:
    std::string Compute() const;

    std::filesystem::path _dataFolder;
    std::filesystem::path _machineIdFile;
    std::string _id {};
};

} // namespace wp
