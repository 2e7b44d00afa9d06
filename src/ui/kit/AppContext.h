#pragma once

namespace clb::store {
class TDM;
}
namespace clb::ui::kit {
class PromptService;

// What every window needs from the program: the data services and the prompt
// service. main() builds both and hands this down; tests build their own.
struct AppContext {
    store::TDM* dm = nullptr;
    PromptService* prompt = nullptr;
};

} // namespace clb::ui::kit