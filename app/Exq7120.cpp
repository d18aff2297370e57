#include "Exq7120.h"

#include "Application.h"
#include "Exception.h"
#include "Exq7120a.h"
#include "Exq7120b.h"
#include "MessageDlg.h"
#include "ProgramIdentity.h"

namespace app {

namespace {

template <class T> void CreateForm(const std::function<T*()>& creator, T*& variable) {
    variable = nullptr;
    variable = creator ? creator() : new T;
    platform::App().RegisterForm(variable);
}

} // namespace

int RunExq7120(const TFormCreators& creators) {
    platform::Application& application = platform::App();
    application.Initialize();
    application.SetTitle(platform::ApplicationName);
    try {
        CreateForm(creators.Export, FormExport);
        CreateForm(creators.Password, FormPassword);
    } catch (const std::exception& error) {
        platform::ShowMessage(error.what());
    }
    application.Run();
    delete FormPassword;
    FormPassword = nullptr;
    delete FormExport;
    FormExport = nullptr;
    return 0;
}

} // namespace app
