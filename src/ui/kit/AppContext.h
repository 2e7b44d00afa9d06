#pragma once
#include "ui/kit/Files.h"

namespace clb::store {
class TDM;
}
namespace clb::ui::kit {
class PromptService;

// What every window needs from the program: the data services, the prompt
// service and the folders the file dialogs start in. main() builds the data
// services and the prompt service and hands this down; tests build their own.
// Never empty: a window takes it by reference and uses it as it is.
struct AppContext {
    AppContext(store::TDM& dataServices, PromptService& prompts) : dm(dataServices), prompt(prompts) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    store::TDM& dm;
    PromptService& prompt;
    FileFolders files;
};

} // namespace clb::ui::kit
