#include "tests/app/call/CallRig.h"

#include "engine/ui/Image.h"

using namespace calltest;

// The row on its own: what SetData shows and which actions its buttons run.
TEST(CallUIItem, SetDataShowsTheRecordAndReplacesEarlierBindings)
{
    CallRig rig({ .callers = Callers(3) });
    CallUIItem* row = rig.Row(0);
    int first = 0, second = 0, unlocked = 0;
    auto record = Caller(7, true, { "call_woodknocker_1.mp4" });
    record.Name = "Mossmop";
    record.Avatar = "avatar_mossmop.png";
    row->SetData(&record, [&](CallUIItem*) { ++first; }, nullptr);
    row->SetData(&record, [&](CallUIItem* item) { second += item == row; }, [&](CallUIItem*) { ++unlocked; });
    EXPECT_EQ(row->_txtName->GetText(), "Mossmop");
    EXPECT_EQ(row->_imgAvatar->Sprite(), "avatar_mossmop.png");
    ASSERT_TRUE(row->Data());
    EXPECT_EQ(row->Data()->Index, 7);
    EXPECT_TRUE(row->IsLockShown());
    EXPECT_FALSE(row->_btnCall->IsInteractable()) << "the lock takes its touches";
    row->_btnUnlock->Press();
    row->Unlock();
    row->_btnCall->Press();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(unlocked, 1);

    // A missing action leaves its button without one.
    row->SetData(&record, nullptr, nullptr);
    row->Unlock();
    row->_btnCall->Press();
    EXPECT_EQ(second, 1);

    row->Unlock();
    EXPECT_FALSE(row->IsLockShown());
    // Refresh goes back to the rule: still locked, never unlocked by an ad.
    row->Refresh();
    EXPECT_TRUE(row->IsLockShown());
    rig.User().UnlockedCallCharacter.push_back(7);
    row->Refresh();
    EXPECT_FALSE(row->IsLockShown());

    row->SetData(nullptr, nullptr, nullptr);
    EXPECT_FALSE(row->GetObject()->ActiveSelf());
}
