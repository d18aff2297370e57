#pragma once

namespace reportpack {

// The window style a report asks of its preview window.
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

} // namespace reportpack
