#include "app/shell_bridge.hpp"

#include <gtest/gtest.h>

namespace nolt::app {
namespace {

TEST(ReplyEnvelope, CarriesTheValueOrThePlainErrorText) {
    EXPECT_EQ(reply_envelope(nlohmann::ordered_json(true)), R"({"ok":true})");
    EXPECT_EQ(reply_envelope(nlohmann::ordered_json(nullptr)), R"({"ok":null})");
    EXPECT_EQ(reply_envelope(nlohmann::ordered_json{{"state", "idle"}, {"filesDone", 0}}),
              R"({"ok":{"state":"idle","filesDone":0}})");
    EXPECT_EQ(reply_envelope(fail("Najpierw zamknij Minecraft.")), R"({"err":"Najpierw zamknij Minecraft."})");
}

TEST(ReplyEnvelope, RepairsTextThatIsNotUtf8) {
    EXPECT_EQ(reply_envelope(fail("bad \xff byte")), "{\"err\":\"bad \xEF\xBF\xBD byte\"}");
    EXPECT_EQ(reply_envelope(nlohmann::ordered_json("x\xc3")), "{\"ok\":\"x\xEF\xBF\xBD\"}");
}

// What the script does is tested where it runs, in the real window (the
// window tests' invoke scenario); here only how the key is written into it.
TEST(InvokeScript, WritesTheKeyOnceAsAJsonString) {
    const std::string script = render_invoke_script("abcde\"fgh</script>");
    EXPECT_NE(script.find(R"(const key = "abcde\"fgh</script>";)"), std::string::npos);
    EXPECT_EQ(script.find("abcde"), script.rfind("abcde"));
}

}  // namespace
}  // namespace nolt::app
