// The "glStats" document's layout: one JSON object of string members, with
// these names, the extension lists' names joined by one separator.
#pragma once

constexpr char kStatsVersion[] = "glVersion";
constexpr char kStatsRenderer[] = "glRenderer";
constexpr char kStatsVendor[] = "glVendor";
constexpr char kStatsPlatform[] = "glPlatform";
constexpr char kStatsExtensions[] = "glExtensions";
constexpr char kStatsPlatformExtensions[] = "glPlatformExtensions";
constexpr char kStatsHostName[] = "hostName";

// Every document carries these members, written in this order.
constexpr const char* kStatsMembers[] = {
    kStatsVersion,    kStatsRenderer,           kStatsVendor,   kStatsPlatform,
    kStatsExtensions, kStatsPlatformExtensions, kStatsHostName,
};

// Between the names of kStatsExtensions and kStatsPlatformExtensions.
constexpr char kStatsExtensionSeparator = ' ';
