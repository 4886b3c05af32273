// The command lists of a Khronos registry file (gl.xml, wgl.xml) for one API:
// what each version feature and each extension requires, and what later
// features take out of the core profile. Read with ReadXmlTags.
#pragma once

#include <map>
#include <set>
#include <string>

using SCommandNames = std::set<std::string>;

struct SGLRegistry {
    // Per feature ("GL_VERSION_3_0"): commands its requires add for every
    // profile or for the core profile.
    std::map<std::string, SCommandNames> featureCommands;
    // Per feature: commands it adds only for the compatibility profile.
    std::map<std::string, SCommandNames> featureCompatibilityCommands;
    // Commands some feature's <remove profile="core"> takes out.
    SCommandNames removedFromCore;
    // Per extension: commands its requires add for this API or any API.
    std::map<std::string, SCommandNames> extensionCommands;
};

// Reads the features of `api` ("gl", "wgl") and the requires of every
// extension that apply to it. False with *error when the XML is malformed.
bool ReadGLRegistry(const std::string& xml, const std::string& api, SGLRegistry* registry,
                    std::string* error);

// The commands a version keeps in the core profile, and those the core
// profile lost (taken out later, or never in it); empty for an unknown one.
SCommandNames CoreProfileCommands(const SGLRegistry& registry, const std::string& feature);
SCommandNames CompatibilityOnlyCommands(const SGLRegistry& registry, const std::string& feature);
