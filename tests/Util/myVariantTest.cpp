// Tagged values: each kind read as an integer and as a double, and the errors of empty values.
#include "Util/myVariant.h"

#include <gtest/gtest.h>

#include <string>

#include "RecordingUiHooks.h"
#include "Util/Errors.h"
#include "Util/ScalingList.h"

namespace {

myVariant Long(int32_t v) {
    myVariant m;
    m.SetLong(v);
    return m;
}
myVariant Double(double v) {
    myVariant m;
    m.SetDouble(v);
    return m;
}
myVariant Text(const std::string& v) {
    myVariant m;
    m.SetText(v);
    return m;
}

TEST(myVariant, ReadsEveryKind) {
    const struct {
        myVariant value;
        int32_t asLong;
        double asDouble;
    } cases[] = {
        {Long(7), 7, 7.0},
        {Long(-2147483647), -2147483647, -2147483647.0},
        {Double(-2.5), -3, -2.5},
        {Double(2.9), 2, 2.9},
        {Double(1e12), 2147483647, 1e12},
        {Text("12abc"), 12, 12.0},
        {Text("1.5e2"), 1, 150.0},
        {Text("  -4 days"), -4, -4.0},
        {Text("none"), 0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.AsLong(), c.asLong) << "kind " << c.value.Kind();
        EXPECT_EQ(c.value.AsDouble(), c.asDouble) << "kind " << c.value.Kind();
    }
}

TEST(myVariant, EmptyValuesRaiseTheReadersTexts) {
    RecordingUiHooks ui;
    const myVariant empty;
    EXPECT_TRUE(empty.IsEmpty());
    try {
        empty.AsLong();
        ADD_FAILURE();
    } catch (const EErrort& e) {
        EXPECT_EQ(e.text1.str(), "get bool from undefined myVariant");
    }
    try {
        empty.AsDouble();
        ADD_FAILURE();
    } catch (const EErrort& e) {
        EXPECT_EQ(e.text1.str(), "get float from undefined myVariant");
    }
}

TEST(myVariant, ListsCopyKindAndValue) {
    ScalingList<myVariant> rows;
    for (int i = 0; i < 30; ++i) { // grows twice
        if (i % 3 == 0) rows.Add(Long(i));
        if (i % 3 == 1) rows.Add(Double(i + 0.25));
        if (i % 3 == 2) rows.Add(myVariant());
    }
    ScalingList<myVariant> copy;
    copy = rows;
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0) EXPECT_EQ(copy[i].AsLong(), i);
        if (i % 3 == 1) EXPECT_EQ(copy[i].AsDouble(), i + 0.25);
        if (i % 3 == 2) EXPECT_TRUE(copy[i].IsEmpty());
    }
}

} // namespace
