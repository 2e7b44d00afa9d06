#pragma once
#include <QString>

namespace clb::ui::shell::links {

// The maker's addresses shown in the status bar and the About box.
inline QString web() { return QStringLiteral("https://contalibro.example.org"); }
inline QString webCaption() { return QStringLiteral("contalibro.example.org"); }
inline QString facebook() { return QStringLiteral("https://www.facebook.com/contalibro.example"); }
inline QString twitter() { return QStringLiteral("https://twitter.com/contalibro_example"); }
inline QString supportMail() { return QStringLiteral("supporto@contalibro.example.org"); }

} // namespace clb::ui::shell::links
