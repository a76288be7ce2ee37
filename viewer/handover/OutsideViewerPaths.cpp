/*
 * Fills in all the default paths first and then lets the settings replace them one by one, so a
 * failed read still leaves a complete set. The file is read again on each call. Whether a program
 * exists at a path is not checked here.
 */
#include "viewer/handover/OutsideViewerPaths.h"

#include <json/json.h>

#include <filesystem>
#include <fstream>

namespace lumikon {

namespace {

namespace fs = std::filesystem;

void overrideViewerPath(const Json::Value& settings, const char* key, const fs::path& folder, std::string& path)
{
    // Lookup in a const value yields null for a missing key, which then fails the string test.
    const Json::Value& value = settings[key];
    if (!value.isString() || value.asString().empty()) {
        return;
    }
    // An absolute value replaces the folder altogether: "/opt/putty" stays as it is, while
    // "tools/putty" is appended to the folder.
    path = (folder / value.asString()).string();
}

// The reader refuses some files (nesting past its depth limit) by throwing;
// for the caller those are unreadable like any other.
bool readSettings(std::istream& in, Json::Value& settings)
{
    Json::CharReaderBuilder builder;
    std::string errors;
    try {
        return Json::parseFromStream(builder, in, &settings, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

}  // namespace

std::string outsideViewerSettingsPath(const std::string& programFolder)
{
    // "/opt/viewer/bin" leads to "/opt/viewer/config"; with a trailing slash, parent_path would
    // drop only the slash.
    return (fs::path(programFolder).parent_path() / "config" / "outsideViewers.json").string();
}

OutsideViewerPaths loadOutsideViewerPaths(const std::string& programFolder)
{
    const fs::path folder(programFolder);
    OutsideViewerPaths paths{(folder / "putty").string(), (folder / "LegacyViewer" / "NorvexKVMConnect").string(),
                             (folder / "tvnviewer").string(), (folder / "Brindo").string()};
    std::ifstream in(outsideViewerSettingsPath(programFolder));
    Json::Value settings;
    // Valid JSON may still be an array or a number, where looking up a key by name is an error in
    // JsonCpp, so isObject is asked first.
    if (!in || !readSettings(in, settings) || !settings.isObject()) {
        return paths;
    }
    overrideViewerPath(settings, "putty", folder, paths.putty);
    overrideViewerPath(settings, "legacyViewer", folder, paths.legacyViewer);
    overrideViewerPath(settings, "tvnViewer", folder, paths.tvnViewer);
    overrideViewerPath(settings, "brindo", folder, paths.brindo);
    return paths;
}

}  // namespace lumikon
