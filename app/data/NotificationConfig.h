#pragma once
#include "app/data/GameConfig.h"
#include "app/data/NotiType.h"

#include <cstdint>
#include <string>
#include <vector>

// One kind of reminder: its channel and icons (the other fields carry no behaviour on the
// desktop and are kept as authored).
struct NotiData {
    std::string channelID {};
    std::string channelName {};
    std::string channelDes {};
    bool canShowBadge { false };
    bool canBypassDnd { false };
    bool enableLights { false };
    bool enableVibration { false };
    std::vector<int64_t> virationPattern {};
    int explicitID { 0 };
    std::string title {};
    std::string content {};
    std::string group {};
    std::string smallIconName {};
    std::string largeIconName {};
    NotiType notiType { NotiType::NONE };
};

// The kinds table (tables/NotificationConfig.json).
class NotificationConfig : public GameConfig {
public:
    std::vector<NotiData> dataList {};

    // The first kind of that type, or null.
    const NotiData* Find(NotiType type) const;
};
