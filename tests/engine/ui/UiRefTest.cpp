#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRef.h"

#include <gtest/gtest.h>

using namespace wp;

// A view's member outlives what it points at when a row, a slot or a whole template is destroyed
// on its own; the reference must then read as gone, in every way a view asks it.
TEST(UiRef, ReadsAsGoneOnceTheComponentIsDestroyedAndComparesWhatItReadsNow)
{
    Runtime rt;
    Object* row = rt.CreateObject("row");
    Button* button = row->AddComponent<Button>();
    UiRef<Button> ref = button;
    UiRef<Object> object = row;
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.Get(), button);
    EXPECT_TRUE(ref == button);
    EXPECT_FALSE(ref != button);

    rt.Destroy(row);
    rt.Step(0.1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(object);
    EXPECT_EQ(ref.operator->(), nullptr);
    EXPECT_TRUE(ref == nullptr) << "a gone widget equals null, not its old address";
    EXPECT_TRUE(ref != button);

    UiRef<Button> empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(empty == nullptr);
}
