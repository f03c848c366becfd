#pragma once

// The web addresses the Help menu opens, the documentation site of the context help, the
// online probe and the vendors' support contacts: one table of configuration.
namespace WebLinks {

constexpr const char *DocumentationSite = "https://docs.kerfxpert.com";
constexpr const char *ShortLinks = "https://go.kerfxpert.com";
constexpr const char *MakerSite = "https://www.kerfxpert.com";
constexpr const char *Forum = "https://forum.kerfxpert.com";
constexpr const char *OnlineProbe = "https://www.kerfxpert.com/online";
constexpr const char *FenwoldSite = "https://www.fenwoldlabs.com";
constexpr const char *IVortaSite = "https://www.ivorta.com";

struct Vendor
{
    const char *name;    // shown in the contact box's title
    const char *site;
    const char *contactPath;
    const char *phone;
    const char *email;
};

constexpr Vendor Hulm = {"HulmLaser", "https://www.hulmlaser.com", "/contact-us", "+1 800 555 0142",
                         "support@hulmlaser.com"};
constexpr Vendor Quarnel = {"QuarnelLaser", "https://www.quarnellaser.com", "/technical-support",
                            "+1 800 555 0177", "support@quarnellaser.com"};

} // namespace WebLinks
