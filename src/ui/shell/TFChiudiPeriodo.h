#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace clb::ui::kit {
struct AppContext;
class DateField;
}
namespace clb::ui::shell {

// "Chiudi periodo": the day up to which the archive takes no more writes.
// Moving it earlier or clearing it opens days again: the archive's password
// is asked when it has one. Every change is listed, newest first.
class TFChiudiPeriodo : public QDialog {
    Q_OBJECT
public:
    explicit TFChiudiPeriodo(kit::AppContext& ctx, QWidget* parent = nullptr);

public slots:
    // Sets the chosen day (none: every day open again).
    void confirmDate();
    // Clears the closing date.
    void reopenAll();

private:
    void change(const QDate& to);
    void reload();

    kit::AppContext& ctx_;
    QLabel* stato_ = nullptr;
    kit::DateField* data_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QTreeWidget* elenco_ = nullptr;
};

} // namespace clb::ui::shell
