#pragma once
#include <QWidget>
#include "ui/kit/AppContext.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace clb::ui::shell {

// The program's settings on the backstage page "Impostazioni": shown as
// settings.ini has them, saved back into it by "Salva impostazioni". What the
// open windows can take at once they take (settingsSaved); the rest is said to
// apply at the next start. A refused value is told under the button.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(kit::AppContext& ctx, QWidget* parent = nullptr);

    // The fields as the settings are now (a change not saved is dropped).
    void reload();
    // Checks and saves; false with the reason shown when refused.
    bool save();

signals:
    void settingsSaved();

private:
    kit::AppContext& ctx_;
    QCheckBox* vat_ = nullptr;
    QCheckBox* attachments_ = nullptr;
    QCheckBox* export_ = nullptr;
    QLineEdit* currency_ = nullptr;
    QLineEdit* archives_ = nullptr;
    QLineEdit* web_ = nullptr;
    QLineEdit* daily_ = nullptr;
    QLineEdit* weekly_ = nullptr;
    QLineEdit* monthly_ = nullptr;
    QLineEdit* binDays_ = nullptr;
    QLabel* outcome_ = nullptr;
};

} // namespace clb::ui::shell
