/*
 * Turns the tag stream of a registry file into sets of command names, then answers profile
 * questions from them. ReadGLRegistry passes each tag to a CRegistryWalker, which remembers the
 * open feature or extension and the set that the open block fills. Core removals are gathered in
 * one set for the whole registry, so the two profile queries are meant to run after the complete
 * file has been read.
 */
#include "tests/glload/gl_registry.h"

#include "tests/glload/xml_tag_reader.h"

namespace {

// An absent attribute and an empty one look the same to callers, who take both to mean no
// restriction.
std::string Attribute(const SXmlTag& tag, const char* name) {
    auto found = tag.attributes.find(name);
    return found == tag.attributes.end() ? std::string() : found->second;
}

// Follows the document: which feature or extension is open, and into which
// list the <command> tags of the open <require> or <remove> go (none when the
// block is for another API or profile).
class CRegistryWalker {
  public:
    CRegistryWalker(const std::string& api, SGLRegistry* registry)
        : api_(api), registry_(registry) {}

    void OnTag(const SXmlTag& tag) {
        if (tag.kind == kXmlEndTag) {
            if (tag.name == "feature" || tag.name == "extension") {
                owner_.clear();
            } else if (tag.name == "require" || tag.name == "remove") {
                list_ = nullptr;
            }
            return;
        }
        if (tag.name == "feature") {
            // A feature of another API leaves the owner empty, and ListFor then gives its blocks
            // no list.
            owner_ = Attribute(tag, "api") == api_ ? Attribute(tag, "name") : std::string();
            inFeature_ = true;
            if (!owner_.empty()) {
                registry_->featureCommands[owner_];  // listed even when it adds no command
            }
        } else if (tag.name == "extension") {
            owner_ = Attribute(tag, "name");
            inFeature_ = false;
            registry_->extensionCommands[owner_];
        } else if (tag.name == "require" || tag.name == "remove") {
            // A self-closing block has no end tag to reset list_, so it must not open a list;
            // otherwise later commands could land in it.
            list_ = tag.kind == kXmlStartTag ? ListFor(tag) : nullptr;
            // Only direct children count: for a block at depth 3, commands at depth 4 are taken
            // and deeper ones ignored.
            blockDepth_ = tag.depth;
        } else if (tag.name == "command" && list_ != nullptr && tag.depth == blockDepth_ + 1) {
            std::string name = Attribute(tag, "name");
            if (!name.empty()) {
                list_->insert(name);
            }
        }
    }

  private:
    // Returns the set for a block's commands, or null to ignore them. The pointer stays valid
    // while the block is open, because a std::map does not move its elements on insertion.
    SCommandNames* ListFor(const SXmlTag& block) {
        if (owner_.empty()) {
            return nullptr;
        }
        std::string api = Attribute(block, "api");
        std::string profile = Attribute(block, "profile");
        if (!api.empty() && api != api_) {
            return nullptr;
        }
        if (!inFeature_) {
            // For extensions the profile is not looked at, and removals are ignored.
            return block.name == "require" ? &registry_->extensionCommands[owner_] : nullptr;
        }
        if (block.name == "remove") {
            return profile == "core" ? &registry_->removedFromCore : nullptr;
        }
        if (profile.empty() || profile == "core") {
            return &registry_->featureCommands[owner_];
        }
        if (profile == "compatibility") {
            return &registry_->featureCompatibilityCommands[owner_];
        }
        return nullptr;
    }

    const std::string api_;
    SGLRegistry* registry_;
    std::string owner_;  // the open feature of api_ or extension, or empty
    bool inFeature_ = false;
    SCommandNames* list_ = nullptr;
    int blockDepth_ = 0;
};

const SCommandNames& Find(const std::map<std::string, SCommandNames>& lists,
                          const std::string& name) {
    // Static, so the reference returned for an unknown name stays valid after the call.
    static const SCommandNames kNone;
    auto found = lists.find(name);
    return found == lists.end() ? kNone : found->second;
}

}  // namespace

bool ReadGLRegistry(const std::string& xml, const std::string& api, SGLRegistry* registry,
                    std::string* error) {
    CRegistryWalker walker(api, registry);
    return ReadXmlTags(
        xml, [&walker](const SXmlTag& tag) { walker.OnTag(tag); }, error);
}

// Removal works by name across features: a command required in 1.0 and removed from core by 3.2 is
// already missing from the result for 1.0.
SCommandNames CoreProfileCommands(const SGLRegistry& registry, const std::string& feature) {
    SCommandNames kept;
    for (const std::string& name : Find(registry.featureCommands, feature)) {
        if (registry.removedFromCore.count(name) == 0) {
            kept.insert(name);
        }
    }
    return kept;
}

SCommandNames CompatibilityOnlyCommands(const SGLRegistry& registry, const std::string& feature) {
    // A copy, since the removed commands are added to it while the registry stays unchanged.
    SCommandNames lost = Find(registry.featureCompatibilityCommands, feature);
    for (const std::string& name : Find(registry.featureCommands, feature)) {
        if (registry.removedFromCore.count(name) != 0) {
            lost.insert(name);
        }
    }
    return lost;
}
