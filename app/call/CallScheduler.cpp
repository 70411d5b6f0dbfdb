/*
 * Moves planned calls from the platform's alarm service to the screen, one at a time. Update
 * drives it: due calls go from the service's plan into the waiting queue, and RingNext takes the
 * front one to the call list or, while paused, to a notification if the service can post one. An
 * answered notification returns to the front of the queue, marked as answered; a declined or
 * unanswered one is marked as missed. While _posted holds a caller, the queue stands still.
 */
#include "app/call/CallScheduler.h"

#include "app/call/CallListControl.h"
#include "app/data/CallVideoConfigSO.h"
#include "app/data/DataManager.h"
#include "app/shell/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/CallAlarmService.h"
#include "engine/platform/Localization.h"
#include "engine/platform/Toasts.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

// The search goes on after the inserted text, so a replacement that contains the searched text
// does not loop without end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

wp::CallAlarmService* CallScheduler::Service() const { return GetRuntime().GetServices().Find<wp::CallAlarmService>(); }

CallListControl* CallScheduler::Screen() const { return CallListControl::Of(UIManager::Find()); }

std::string CallScheduler::ClockText(const wp::DateTime& time) { return fmt::format("{:02}:{:02}", time.hour, time.minute); }

std::string CallScheduler::Localized(const std::string& key, const std::string& first, const std::string& second)
{
    auto* localization = wp::Runtime::Current().GetServices().Find<wp::Localization>();
    std::string text = localization ? localization->Translate(key) : key;
    ReplaceAll(text, "{0}", first);
    ReplaceAll(text, "{1}", second);
    return text;
}

void CallScheduler::Toast(const std::string& text) const
{
    if (auto* toasts = GetRuntime().GetServices().Find<wp::Toasts>())
        toasts->Show(text);
}

bool CallScheduler::Schedule(const CallVideoConfigItem& record, const wp::DateTime& at)
{
    auto* service = Service();
    if (!service)
        return false;
    wp::CallAlarm call;
    call.caller = record.Index;
    call.name = record.Name;
    call.time = at;
    call.title = Localized("call_schedule_calling", record.Name);
    call.answer = Localized("call_schedule_answer", "");
    call.decline = Localized("call_schedule_decline", "");
    call.picture = (GetRuntime().GetPaths().contentPath / "pictures" / record.Avatar).string();
    // A call that already fell due for this caller is replaced too.
    std::erase_if(_waiting, [&](const Due& d) { return d.call.caller == record.Index; });
    const bool ok = service->Schedule(call);
    wp::Log::Info("{} will call at {}", record.Name, at.ToIso());
    Toast(Localized("call_schedule_toast", record.Name, ClockText(at)));
    return ok;
}

bool CallScheduler::Cancel(const CallVideoConfigItem& record)
{
    auto* service = Service();
    if (!service)
        return false;
    // The call may have fallen due and be waiting to ring, so the queue is cleared of this caller
    // as well.
    std::erase_if(_waiting, [&](const Due& d) { return d.call.caller == record.Index; });
    const bool ok = service->Cancel(record.Index);
    wp::Log::Info("The planned call of {} is cancelled", record.Name);
    Toast(Localized("call_schedule_cancelled", record.Name));
    return ok;
}

// The plan is asked first; a call that fell due is found in the waiting queue, so it keeps its
// time until it rings.
std::optional<wp::DateTime> CallScheduler::ScheduledAt(int caller) const
{
    if (auto* service = Service())
        if (const auto* call = service->Plan().Find(caller))
            return call->time;
    for (auto& due : _waiting)
        if (due.call.caller == caller)
            return due.call.time;
    return std::nullopt;
}

bool CallScheduler::HasMissed(int caller) const
{
    auto* service = Service();
    if (!service)
        return false;
    const auto& missed = service->Plan().missed;
    return std::find(missed.begin(), missed.end(), caller) != missed.end();
}

void CallScheduler::ClearMissed(int caller)
{
    if (auto* service = Service())
        service->ClearMissed(caller);
}

void CallScheduler::Update()
{
    auto* service = Service();
    if (!service)
        return;
    if (!_started) {
        _started = true;
        // Handled before the due calls are taken and put at the front, so the call the user
        // answered rings ahead of them.
        if (auto answered = service->AnsweredAtStart()) {
            if (auto* screen = Screen())
                screen->OpenOnAnsweredCall();
            wp::CallAlarm call;
            // The caller's number is enough here: RingNext gets the record from the table by it.
            call.caller = *answered;
            _waiting.push_front({ call, true });
        }
        TakeDue();
    } else if (const auto* next = service->Plan().Next(); next && next->time <= GetRuntime().Now()) {
        TakeDue();
    }
    RingNext();
}

void CallScheduler::TakeDue()
{
    bool changed = false;
    for (auto& call : Service()->TakeDue(GetRuntime().Now())) {
        _waiting.push_back({ call, false });
        changed = true;
    }
    if (changed)
        if (auto* screen = Screen())
            screen->RefreshCallMarks();
}

void CallScheduler::RingNext()
{
    if (_waiting.empty() || _posted)
        return;
    auto* service = Service();
    // An answered call is not posted again; it goes on to the call list even while paused.
    if (_paused && service->PostsInBackground() && !_waiting.front().answered) {
        // Copied, because pop_front destroys the entry.
        auto call = _waiting.front().call;
        _waiting.pop_front();
        PostInBackground(call);
        return;
    }
    auto* screen = Screen();
    if (!screen)
        return;
    if (const char* blocker = screen->ScheduledCallBlocker()) {
        // Update comes here every frame while a call waits, so the wait is logged when the reason
        // changes and not each time.
        if (_lastBlocker != blocker) {
            _lastBlocker = blocker;
            wp::Log::Info("The planned call of {} waits: {}", _waiting.front().call.name, blocker);
        }
        return;
    }
    _lastBlocker.clear();
    // Taken off the queue before the lookup, so a caller missing from the table cannot hold up the
    // calls behind it.
    const Due due = _waiting.front();
    _waiting.pop_front();
    auto* table = DataManager::Get().GetConfig<CallVideoConfigSO>();
    auto* record = table ? table->GetData(due.call.caller) : nullptr;
    if (!record) {
        wp::Log::Error("The planned call of caller {} has no caller in the table: it is dropped", due.call.caller);
        return;
    }
    wp::Log::Info("The planned call of {} rings", record->Name);
    service->ClearMissed(record->Index);
    screen->RingPlannedCall(*record, due.answered ? CallListControl::Ring::Answered : CallListControl::Ring::AsRandomCall);
}

void CallScheduler::PostInBackground(const wp::CallAlarm& call)
{
    // Set before posting, so an answer that comes straight back is recognised by OnAnswered.
    _posted = call.caller;
    Service()->Post(call, WhileAlive([this, call](wp::CallAnswer answer) { OnAnswered(call, answer); }));
    _postTimeout = StartRoutine(PostTimeout(call));
}

// Takes the call by value: the routine outlives the local copy in RingNext, and a reference would
// dangle after the wait.
wp::Routine CallScheduler::PostTimeout(wp::CallAlarm call)
{
    co_await wp::WaitSecondsRealtime(wp::CallAlarmService::kRingSeconds);
    if (_posted != call.caller)
        co_return;
    wp::Log::Info("The call notification of {} went unanswered", call.name);
    Service()->Withdraw(call.caller);
    Missed(call.caller);
}

void CallScheduler::OnAnswered(const wp::CallAlarm& call, wp::CallAnswer answer)
{
    if (_posted != call.caller)
        return; // it had already gone unanswered
    // Left running, it could pass its own check if the same caller were posted again before its
    // time is up.
    _postTimeout.Stop();
    if (answer == wp::CallAnswer::Answer) {
        _posted.reset();
        wp::Log::Info("The call notification of {} was answered", call.name);
        // RingNext finds it at the front on its next run and rings it as Answered.
        _waiting.push_front({ call, true });
        return;
    }
    wp::Log::Info("The call notification of {} was declined", call.name);
    Missed(call.caller);
}

// Frees _posted, which lets RingNext go on to the next call, and marks the caller before the rows
// are refreshed so that they can show it.
void CallScheduler::Missed(int caller)
{
    _posted.reset();
    Service()->MarkMissed(caller);
    if (auto* screen = Screen())
        screen->RefreshCallMarks();
}
