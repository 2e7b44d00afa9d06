#pragma once
#include <QDialog>
#include <QList>
#include "core/store/Bin.h"

class QTreeWidget;

namespace clb::ui::kit {
struct AppContext;
}
namespace clb::ui::shell {

// "Cestino": what was deleted (movements, transfers as one line, due dates,
// contacts), newest first, with "Ripristina" and "Elimina definitivamente".
// A movement whose account or category is gone is restored into another one
// the user chooses.
class TFCestino : public QDialog {
    Q_OBJECT
public:
    explicit TFCestino(kit::AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void restoreChosen();
    void removeChosen();

private:
    void reload();
    const store::BinEntry* chosen() const;
    // Asks a replacement for each missing account or category; false when the user gives up.
    bool chooseReplacements(const QList<store::MissingLink>& links, store::Replacements& r);

    kit::AppContext& ctx_;
    QTreeWidget* elenco_ = nullptr;
    QList<store::BinEntry> entries_;
};

} // namespace clb::ui::shell
