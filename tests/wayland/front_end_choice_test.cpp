#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/wayland/FrontEndChoice.h"

using wayland::DecideFrontEnd;
using wayland::FrontEnd;
using wayland::FrontEndFacts;

TEST(FrontEndChoice, ForcedOrByTheCompositor) {
    struct Case {
        FrontEndFacts facts;
        std::optional<FrontEnd> chosen;  // nullopt: the layer shell must be asked about first
        std::string reason;
    };
    const Case cases[] = {
        {{"", "", false, std::nullopt}, FrontEnd::Qt, "front end qt: not a Wayland session"},
        {{"", "", true, std::nullopt}, std::nullopt, ""},
        {{"", "", true, true}, FrontEnd::Wayland, "front end wayland: the compositor offers zwlr_layer_shell_v1"},
        {{"", "", true, false}, FrontEnd::Qt, "front end qt: the compositor offers no zwlr_layer_shell_v1, the figure runs on Xwayland"},
        {{"auto", "FIGURINE_FRONT_END", true, true}, FrontEnd::Wayland, "front end wayland: the compositor offers zwlr_layer_shell_v1"},
        // Forcing needs no look at the compositor, and wins over a session that suggests the other.
        {{"qt", "--front-end", true, std::nullopt}, FrontEnd::Qt, "front end qt: asked for by --front-end=qt"},
        {{"wayland", "FIGURINE_FRONT_END", false, std::nullopt}, FrontEnd::Wayland,
         "front end wayland: asked for by FIGURINE_FRONT_END=wayland"},
        // A value that means nothing chooses as if none were given, and says so.
        {{"gtk", "FIGURINE_FRONT_END", false, std::nullopt}, FrontEnd::Qt,
         "front end qt: not a Wayland session (FIGURINE_FRONT_END=gtk is none of auto, qt, wayland)"},
    };
    for (const Case& c : cases) {
        const auto choice = DecideFrontEnd(c.facts);
        SCOPED_TRACE(c.facts.forcedBy + "=" + c.facts.forced);
        ASSERT_EQ(choice.has_value(), c.chosen.has_value());
        if (!choice) continue;
        EXPECT_EQ(choice->frontEnd, *c.chosen);
        EXPECT_EQ(choice->reason, c.reason);
    }
}
