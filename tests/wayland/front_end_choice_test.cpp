#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/wayland/FrontEndChoice.h"

using wayland::DecideFrontEnd;
using wayland::FrontEnd;
using wayland::FrontEndFacts;
using Asked = cli::FrontEnd;

namespace {

FrontEndFacts Facts(Asked asked, const char* by, bool waylandSession, std::optional<bool> offersLayerShell) {
    FrontEndFacts facts;
    facts.requested = asked;
    facts.requestedBy = by;
    facts.waylandSession = waylandSession;
    facts.offersLayerShell = offersLayerShell;
    return facts;
}

}  // namespace

TEST(FrontEndChoice, ForcedOrByTheCompositor) {
    struct Case {
        FrontEndFacts facts;
        std::optional<FrontEnd> chosen;  // nullopt: the layer shell must be asked about first
        std::string reason;
    };
    const Case cases[] = {
        {Facts(Asked::Auto, "", false, std::nullopt), FrontEnd::Qt, "front end qt: not a Wayland session"},
        {Facts(Asked::Auto, "", true, std::nullopt), std::nullopt, ""},
        {Facts(Asked::Auto, "", true, true), FrontEnd::Wayland, "front end wayland: the compositor offers zwlr_layer_shell_v1"},
        {Facts(Asked::Auto, "", true, false), FrontEnd::Qt,
         "front end qt: the compositor offers no zwlr_layer_shell_v1, the figure runs on Xwayland"},
        // Forcing needs no look at the compositor, and wins over a session that suggests the other.
        {Facts(Asked::Qt, "--front-end", true, std::nullopt), FrontEnd::Qt, "front end qt: asked for by --front-end=qt"},
        {Facts(Asked::Wayland, "FIGURINE_FRONT_END", false, std::nullopt), FrontEnd::Wayland,
         "front end wayland: asked for by FIGURINE_FRONT_END=wayland"},
    };
    for (const Case& c : cases) {
        const auto choice = DecideFrontEnd(c.facts);
        SCOPED_TRACE(c.facts.requestedBy + " " + std::string(cli::FrontEndName(c.facts.requested)));
        ASSERT_EQ(choice.has_value(), c.chosen.has_value());
        if (!choice) continue;
        EXPECT_EQ(choice->frontEnd, *c.chosen);
        EXPECT_EQ(choice->reason, c.reason);
    }
}
