// Example values of the help texts: documentation addresses and names, no
// real system or credential.
#pragma once

namespace vantrel::helpexamples {

inline constexpr const char* kStartIp = "192.168.0.10";
inline constexpr const char* kEndIp = "192.168.0.60";
inline constexpr const char* kStartIp2 = "192.168.0.100";
inline constexpr const char* kEndIp2 = "192.168.0.150";
inline constexpr const char* kAddress = "192.168.0.25";
inline constexpr const char* kHostName = "dashsystem1";
inline constexpr const char* kUser = "admin";
inline constexpr const char* kPassword = "ExamplePass1";
inline constexpr const char* kListenerUrl = "http://192.168.0.5:8080/eventsink";

}  // namespace vantrel::helpexamples
