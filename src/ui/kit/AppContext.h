#pragma once

namespace clb {
class TDM;
}

namespace clb::ui {
class PromptService;

// What every window needs from the program: the data services and the prompt
// service. main() builds both and hands this down; tests build their own.
struct AppContext {
    TDM* dm = nullptr;
    PromptService* prompt = nullptr;
};

} // namespace clb::ui
