#include "engine/automation/ObjectPath.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace wp;

TEST(ObjectPath, SegmentsMatchChildrenAndDoubleSlashesAnyDescendant)
{
    Runtime rt;
    Object* canvas = rt.CreateObject("Canvas");
    Object* first = rt.CreateObject("Panel", canvas);
    rt.CreateObject("Label", first);
    Object* second = rt.CreateObject("Panel", canvas);
    Object* ok = rt.CreateObject("Ok", second);
    Object* deep = rt.CreateObject("Label", rt.CreateObject("Row", ok));
    Object* other = rt.CreateObject("Other");
    Object* otherOk = rt.CreateObject("Ok", other);

    struct Case {
        const char* path;
        Object* expected;
    } cases[] = {
        { "Canvas", canvas },
        { "/Canvas", canvas },
        { "Canvas/Panel", first },                // first match in child order
        { "Canvas/Panel/Ok", ok },                // the first Panel has no Ok: the next one is tried
        { "//Ok", ok },                           // depth first over the roots in order
        { "Other/Ok", otherOk },
        { "//Panel//Label", first->Child(0) },
        { "//Ok//Label", deep },
        { "Canvas//Row/Label", deep },
        { "Canvas/Panel/", first },
        { "Canvas/Row", nullptr },                // not a direct child
        { "Nope", nullptr },
        { "", nullptr },
        { "//", nullptr },
    };
    for (auto& c : cases)
        EXPECT_EQ(ObjectPath::Resolve(rt, c.path), c.expected) << c.path;

    // Objects going away are not found any more.
    rt.Destroy(ok);
    EXPECT_EQ(ObjectPath::Resolve(rt, "//Ok"), otherOk);
}
