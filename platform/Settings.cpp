/*
 * Defines the strings that locate the samples-folder setting, declared extern elsewhere.
 */
#include "platform/Platform.h"

namespace platform {

const char* const kSettingsKey = "SOFTWARE\\Valdrecht Software\\Zendrasil VSTi\\Retail V1.1.2\\x86";
const char* const kSamplesFolderValue = "samples_folder";

}  // namespace platform
