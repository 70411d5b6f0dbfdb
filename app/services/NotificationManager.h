#pragma once
#include "app/data/NotiType.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class NotificationConfig;
namespace wp {
class NotificationService;
}

// Plans the reminder notifications once per calendar month: at the first start of a month it
// cancels the old plan and schedules, for every remaining day of the month, 12:00 and 21:00 on
// weekdays and 11:00, 15:00, 19:00 and 22:00 on Saturdays and Sundays (today only the hours still
// ahead). The month counts as planned only once the plan has been handed to the system. One
// instance lives on across scene changes.
class NotificationManager : public wp::Component {
public:
    static constexpr const char* kMonthKey = "monthNoti";
    static constexpr const char* kYearKey = "YeahNoti";

    // ---- settings of the scene
    std::shared_ptr<const NotificationConfig> data {};
    std::vector<std::string> contents {};
    std::string title {};
    std::string channelId { "default_channel" };
    int target12am { 12 };
    int target9pm { 21 };

    void OnInitChannelNoti();
    void ScheduleNotification();
    void SendNotification(NotiType notiType, const wp::DateTime& fireTime);
    void SendNotification(const std::string& title, const std::string& body, const wp::DateTime& deliveryTime,
        int badgeNumber, bool reschedule, const std::string& channelId, const std::string& smallIcon,
        const std::string& largeIcon);
    void CancelPendingNotificationItem(int id);
    static bool CheckWeekend(const wp::DateTime& date);
    // The planning day (dateValue) at hourTarget:00:00, a month later with isNexMonth.
    wp::DateTime FireTime(int hourTarget, bool isNexMonth = false) const;
    void SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth = false);
    void SetUpNotiWeekend(const std::vector<std::pair<int, NotiType>>& list, bool isNexMonth = false);
    void ScheduleNotiSaveData();

    int MonthNoti() const { return monthNoti; }
    int YearNoti() const { return yearNoti; }

protected:
    void Awake() override;
    void Start() override;

private:
    wp::Routine NotificationSchedule();
    wp::NotificationService* Service() const;

    bool isInited { false };
    int monthNoti { 0 };
    int yearNoti { 0 };
    int currentDay { 1 };
    int currentMonth { 1 };
    int currentYear { 1 };
    wp::DateTime dateValue {};
};
