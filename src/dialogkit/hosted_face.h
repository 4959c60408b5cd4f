// The face of a hosted control: what stands for the control in its box in
// the window that hosts it, as a control of that platform draws itself in
// its site. A class without a face is shown as an empty framed box, as
// before. The face is made for each window that hosts a control of the
// class; it belongs to the window, takes the template's place and name (its
// "strivoHostedName" property is set to the template's accessible name) and
// is a Tab stop in template order.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ui {

using HostedFaceMaker = std::function<QWidget*(QWidget* window)>;

// Sets the face of the class (by CLSID); an empty maker takes it away.
void SetHostedFace(const std::string& clsid, HostedFaceMaker maker);

}  // namespace ui
