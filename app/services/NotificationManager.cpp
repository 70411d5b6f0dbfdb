/*
 * Plans a month of reminders in one pass and remembers which month was planned. Awake fixes the
 * date, Start compares it with the stored month and year, and a mismatch starts
 * NotificationSchedule. That routine walks the remaining days, leaving each one in dateValue, from
 * which FireTime builds the delivery times. The SendNotification overloads turn a reminder kind
 * into a scheduled entry, and Commit decides whether the month is stored as done.
 */
#include "app/services/NotificationManager.h"

#include "app/data/NotificationConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/NotificationService.h"

#include <algorithm>
#include <exception>

namespace {

const char* WeekdayName(int dayOfWeek)
{
    static const char* names[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    // Index 0 is Sunday, the same numbering CheckWeekend relies on; the remainder keeps values
    // from 7 up inside the table.
    return names[dayOfWeek % 7];
}

} // namespace

wp::NotificationService* NotificationManager::Service() const
{
    return GetRuntime().GetServices().Find<wp::NotificationService>();
}

void NotificationManager::Awake()
{
    // Taken once, so the month check, the first planned day and the month's length all rest on the
    // same date.
    wp::DateTime today = GetRuntime().Now();
    currentDay = today.day;
    currentMonth = today.month;
    currentYear = today.year;
    dateValue = today;
}

void NotificationManager::Start()
{
    auto& runtime = GetRuntime();
    // The first one lives on; one in a scene loaded again leaves.
    if (auto* first = runtime.FindObjectOfType<NotificationManager>(); first && first != this) {
        runtime.Destroy(GetObject());
        return;
    }
    runtime.DontDestroyOnLoad(GetObject());
    if (!isInited)
        OnInitChannelNoti();
    auto* service = Service();
    if (!service) {
        wp::Log::Warning("No notification service: no reminders are planned");
        return;
    }
    service->RequestPermission();
    // The default 0 matches no real month, so a first run always plans.
    monthNoti = runtime.Prefs().GetInt(kMonthKey, 0);
    yearNoti = runtime.Prefs().GetInt(kYearKey, 0);
    // A stored month in the future (a clock that was wrong) must not block planning until then:
    // any other month than this one is planned anew.
    if (monthNoti != currentMonth || yearNoti != currentYear)
        ScheduleNotification();
    if (service->OpenedFromNotification())
        service->ClearTray();
}

void NotificationManager::OnInitChannelNoti()
{
    std::vector<wp::NotificationChannel> channels;
    // Without a config the service is still initialised, with an empty channel list.
    if (data)
        for (auto& d : data->dataList)
            channels.push_back({ d.channelID, d.channelName, d.channelDes });
    if (auto* service = Service())
        service->Initialize(channels);
    isInited = true;
}

void NotificationManager::ScheduleNotification()
{
    if (!isInited)
        OnInitChannelNoti();
    StartRoutine(NotificationSchedule());
}

wp::Routine NotificationManager::NotificationSchedule()
{
    auto* service = Service();
    if (!service)
        co_return;
    // Clears the former plan before anything is added; planning the same month again would
    // otherwise double its reminders.
    service->CancelAll();
    const int hour = GetRuntime().Now().hour;
    const int lastDay = wp::DateTime::DaysInMonth(currentYear, currentMonth);
    for (int d = currentDay; d <= lastDay; ++d) {
        // Must be set before the SetUp calls below, because FireTime takes year, month and day
        // from here.
        dateValue = { currentYear, currentMonth, d, 0, 0, 0, 0 };
        const bool today = d == currentDay;
        if (CheckWeekend(dateValue)) {
            // Log readers look for this error-level progress line, marks and all.
            wp::Log::Error("===date: {}", WeekdayName(dateValue.DayOfWeek()));
            std::vector<std::pair<int, NotiType>> slots;
            // On the current day a slot stays only if its hour is later than the present one. At
            // 15:20 the hour is 15, so 11 and 15 drop out and 19 and 22 remain; from 22:00 on the
            // list is empty.
            for (auto slot : { std::pair { 11, NotiType::WEEKEND_11AM }, std::pair { 15, NotiType::WEEKEND_15PM },
                     std::pair { 19, NotiType::WEEKEND_19PM }, std::pair { 22, NotiType::WEEKEND_22PM } })
                if (!today || slot.first > hour)
                    slots.push_back(slot);
            SetUpNotiWeekend(slots);
        } else if (!today || hour <= 11) {
            // Later days get both reminders, and so does today up to 11:59, as noon is still
            // ahead.
            SetUpNoti12amAnd9pm(NotiType::DAILY_12_AM, NotiType::DAILY_9_PM);
        } else if (hour <= 20) {
            // From 12:00 to 20:59 only the evening reminder is left; from 21:00 on today gets
            // none.
            SetUpNoti12amAnd9pm(NotiType::NONE, NotiType::DAILY_9_PM);
        }
    }
    // The month is recorded as planned only when the plan really stands.
    if (service->Commit()) {
        monthNoti = currentMonth;
        yearNoti = currentYear;
        ScheduleNotiSaveData();
    } else {
        wp::Log::Error("The reminders of {}-{:02} could not be planned; the next start tries again", currentYear, currentMonth);
    }
    co_await wp::NextFrame();
}

void NotificationManager::SendNotification(NotiType notiType, const wp::DateTime& fireTime)
{
    // A kind that the config does not list is skipped silently, and so is every kind when there is
    // no config.
    const NotiData* kind = data ? data->Find(notiType) : nullptr;
    if (!kind)
        return;
    if (contents.empty()) {
        wp::Log::Warning("No reminder texts: the {} reminder of {} is skipped", NotiTypeName(notiType), fireTime.ToIso());
        return;
    }
    // A failure costs just this one reminder: it is logged and the loop over the days goes on.
    try {
        const std::string& body = contents[GetRuntime().Rng().Range(0, static_cast<int>(contents.size()))];
        SendNotification(title, body, fireTime, -1, false, kind->channelID, kind->smallIconName, kind->largeIconName);
    } catch (const std::exception& e) {
        wp::Log::Error("The reminder of {} was not sent: {}", fireTime.ToIso(), e.what());
    }
}

void NotificationManager::SendNotification(const std::string& noteTitle, const std::string& body,
    const wp::DateTime& deliveryTime, int badgeNumber, bool, const std::string& channel, const std::string& smallIcon,
    const std::string& largeIcon)
{
    auto* service = Service();
    if (!service)
        return;
    wp::ScheduledNotification n;
    n.title = noteTitle;
    n.body = body;
    // A kind without a channel of its own falls back to the component's default.
    n.channel = channel.empty() ? channelId : channel;
    n.time = deliveryTime;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.badge = badgeNumber;
    service->Schedule(n);
}

void NotificationManager::CancelPendingNotificationItem(int id)
{
    if (auto* service = Service())
        service->Cancel(id);
}

bool NotificationManager::CheckWeekend(const wp::DateTime& date)
{
    int dow = date.DayOfWeek();
    return dow == 0 || dow == 6;
}

// Moves to the next month when asked, then cuts the day to that month's length: 31 January becomes
// 28 or 29 February, and December turns into January of the following year.
wp::DateTime NotificationManager::FireTime(int hourTarget, bool isNexMonth) const
{
    // Built from the planning day's own date, so a run that crosses midnight or a month's end
    // never shifts a reminder to another day.
    int year = dateValue.year, month = dateValue.month, day = dateValue.day;
    if (isNexMonth && ++month > 12) {
        month = 1;
        ++year;
    }
    day = std::min(day, wp::DateTime::DaysInMonth(year, month));
    return { year, month, day, hourTarget, 0, 0, 0 };
}

// Despite the 12am in the names, the default target hour is 12, which is noon. NONE is accepted
// for the first type only and leaves that reminder out.
void NotificationManager::SetUpNoti12amAnd9pm(NotiType type12, NotiType type9, bool isNexMonth)
{
    if (type12 != NotiType::NONE)
        SendNotification(type12, FireTime(target12am, isNexMonth));
    SendNotification(type9, FireTime(target9pm, isNexMonth));
}

void NotificationManager::SetUpNotiWeekend(const std::vector<std::pair<int, NotiType>>& list, bool isNexMonth)
{
    for (auto& [time, type] : list)
        SendNotification(type, FireTime(time, isNexMonth));
}

// Expects monthNoti and yearNoti to be set already; Start compares these two values at the next
// launch.
void NotificationManager::ScheduleNotiSaveData()
{
    auto& prefs = GetRuntime().Prefs();
    prefs.SetInt(kMonthKey, monthNoti);
    prefs.SetInt(kYearKey, yearNoti);
    if (!prefs.Save())
        wp::Log::Error("The planned month of the reminders could not be saved");
}
