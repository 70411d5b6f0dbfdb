/*
 * Finds a reminder kind by scanning the table in order.
 */
#include "app/data/NotificationConfig.h"

const NotiData* NotificationConfig::Find(NotiType type) const
{
    for (auto& d : dataList)
        if (d.notiType == type)
            return &d;
    return nullptr;
}
