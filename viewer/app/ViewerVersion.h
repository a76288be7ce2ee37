// The viewer's version as its command line, its log and its About dialog show it.
#pragma once

namespace lumikon {

inline constexpr char kViewerVersion[] = "4.0.0.397";
inline constexpr char kViewerBuild[] = "a42327b";
inline constexpr char kViewerTitle[] = "Norvex KVM Viewer";

}  // namespace lumikon
