// The web host's readers of what the page sends: each input line is a request body, read as a
// run's samples, a question's answer and an event number, and handed as an action to the 3D
// module's live page, which is then written as JSON for the page. Lines that are no JSON, and
// requests the page could not have sent, are refused without effect on anything but the
// controls they name.

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "framework/base/ModMain.h"
#include "fuzz/FuzzInput.h"
#include "scan3d/UCScan3D.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/web/PageActions.h"
#include "workbench/web/PageJson.h"
#include "workbench/web/WebRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zuno;
    using namespace zuno::fuzz;
    ModMain::ReleaseServices();
    {
        workbench::WorkbenchHost host([](const std::string&) {});
        auto page = scan3d::UCScan3D::Make();
        host.UserRights()->AllowAll(true);
        (void)page->SetupModule(host.UserConfig(), host.UserRights());
        (void)page->SetInstrument(1, host.InstrumentInfo());
        page->LocalizeControl();
        (void)page->UpdateConfigDisplay();
        page->Resize(11475, 9285);
        page->DisplayPage(1, false);
        page->ClearMethod();
        char separator = '.';
        for (const std::string& line : Lines(Text(data, size))) {
            const auto refused = [](auto read) {
                try {
                    read();
                } catch (const std::invalid_argument&) {
                    // the page's fault: refused
                }
            };
            refused([&] { (void)workbench::WebRequest::EventNumber(line, 1000); });
            refused([&] {
                const nlohmann::json body = workbench::WebRequest::Body(line);
                refused([&] { (void)workbench::WebRequest::Samples(body); });
                refused([&] { (void)workbench::WebRequest::QuestionAnswer(body); });
                refused([&] { (void)workbench::WebRequest::Integer(body, "page", 1, 2); });
            });
            const nlohmann::json action = nlohmann::json::parse(line, nullptr, false);
            if (action.is_discarded()) continue;
            try {
                (void)workbench::PageActions::Act(*page, action, separator);
            } catch (const std::invalid_argument&) {
                // the page's fault: refused
            }
            (void)workbench::PageJson::Dump(workbench::PageJson::Page(*page, separator));
            separator = separator == '.' ? ',' : '.';
        }
        page->ReleaseExtender();
    }
    ModMain::ReleaseServices();
    return 0;
}
