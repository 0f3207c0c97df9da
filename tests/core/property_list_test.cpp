// The property-list reader: plain values of the top dictionary, nothing else, never a crash.

#include "engine/core/property_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every number lookup of a key that is present passes a default different from the expected value,
// so a reader that fell back to the default would fail here.
TEST(PropertyList, ReadsNumbersStringsAndBooleansOfTheTopDictionary) {
    const auto list = core::PropertyList::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>maxParticles</key><integer>120</integer>
  <key>duration</key><real>-1</real>
  <key>speed</key><real>  35.5 </real>
  <key>textureFileName</key><string>spark.png</string>
  <key>blendAdditive</key><true/>
  <key>flipY</key><false/>
</dict>
</plist>)");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->number("maxParticles", 0), 120);
    EXPECT_EQ(list->number("duration", 0), -1);
    // The spaces around 35.5 inside its element do not stop it from being read as a number.
    EXPECT_EQ(list->number("speed", 0), 35.5);
    EXPECT_EQ(list->text("textureFileName"), "spark.png");
    // Booleans are read through number(), true as 1 and false as 0.
    EXPECT_EQ(list->number("blendAdditive", 0), 1);
    // The default of 5 tells a stored false from a missing key, which would give 5.
    EXPECT_EQ(list->number("flipY", 5), 0);
    EXPECT_EQ(list->number("missing", 7.5), 7.5);
    EXPECT_EQ(list->text("speed", "fallback"), "fallback");  // a number is not a string
    EXPECT_EQ(list->number("textureFileName", 3), 3);        // nor a string a number
}

TEST(PropertyList, UnknownKeysNestedValuesAndBadNumbersAreIgnored) {
    const auto list = core::PropertyList::parse(R"(<plist><dict>
  <key>someEditorOnlyKey</key><string>whatever</string>
  <key>nested</key><dict><key>speed</key><real>999</real></dict>
  <key>list</key><array><real>1</real></array>
  <key>speed</key><real>12</real>
  <key>notANumber</key><real>abc</real>
  <key>infinite</key><real>inf</real>
  <key>nan</key><real>nan</real>
  <key>keyWithoutValue</key>
  <key>angle</key><real>45</real>
  <key>data</key><data>AAAA</data>
</dict></plist>)");
    // One unusable entry costs only itself; the rest of the dictionary must still parse.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->number("speed", 0), 12);  // the nested one did not win
    EXPECT_FALSE(list->has("nested"));
    EXPECT_FALSE(list->has("list"));
    EXPECT_FALSE(list->has("notANumber"));
    // Common number parsers accept "inf" and "nan", so they are checked apart from plain text such
    // as "abc".
    EXPECT_FALSE(list->has("infinite"));
    EXPECT_FALSE(list->has("nan"));
    EXPECT_FALSE(list->has("data"));
    // The key just before this one has no value. It must not take 45 for itself or shift the pairs
    // that follow.
    EXPECT_EQ(list->number("angle", 0), 45);
    EXPECT_EQ(list->text("someEditorOnlyKey"), "whatever");
}

TEST(PropertyList, GarbageIsRefusedWithAReason) {
    // The byte string gives its length of 5 because it starts with a zero byte; without it the
    // string would be empty and repeat the first case.
    const std::vector<std::string> garbage = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><real>1</real>",  // cut short
        "<plist><array><real>1</real></array></plist>",
        "<other/>",
        std::string("\x00\x01\x02\xff\xfe", 5),
        "<plist><dict>" + std::string(100000, '<') + "</dict></plist>",
    };
    for (const auto& text : garbage) {
        // Fresh for each input, so a reason left by an earlier one cannot pass for this one's.
        std::string why;
        EXPECT_FALSE(core::PropertyList::parse(text, &why)) << text.substr(0, 40);
        EXPECT_FALSE(why.empty());
    }
}

// Neither the XML declaration nor the plist element around the dictionary is required.
TEST(PropertyList, ABareDictionaryIsAccepted) {
    const auto list = core::PropertyList::parse("<dict><key>speed</key><integer>3</integer></dict>");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->number("speed", 0), 3);
}

TEST(PropertyList, EveryTruncationOfAGoodFileIsHandled) {
    const std::string good =
        "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>50</integer>"
        "<key>textureFileName</key><string>a.png</string><key>speed</key><real>1.5</real></dict></plist>";
    // Runs from the empty text up to and including the whole one.
    for (size_t n = 0; n <= good.size(); ++n) {
        const auto list = core::PropertyList::parse(good.substr(0, n));
        // A cut text may be refused or accepted, but it can never yield more than the three values
        // written.
        if (list) {
            EXPECT_LE(list->values().size(), 3u);
        }
    }
    EXPECT_EQ(core::PropertyList::parse(good)->values().size(), 3u);
}

}  // namespace
