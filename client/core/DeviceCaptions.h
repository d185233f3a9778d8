#pragma once
// The device screen's captions: the running version in the form "Version 1.0.129" and the
// platform the program runs on in the form "Windows Desktop".

#include <string>

// "Version " and the version number M0000BBB as M.m.BBB (100129 is 1.0.129); a version that is not
// such a number is shown as it stands.
std::string VersionCaption(const std::string& appVersion);

// The platform's name and " Desktop", from the kernel's type as Qt names it ("linux", "winnt",
// "darwin"; another one as it stands).
std::string PlatformCaption(const std::string& kernelType);
