/*
 * Reaches a control's two interfaces by run-time cast, without changing who owns the object.
 */
#include "sheets/controls/RVControlInterfaces.h"

namespace rv {

IRvcControlInterface* GetRvcControlInterface(TPersistent* object) {
  return dynamic_cast<IRvcControlInterface*>(object);
}

IRvcEditInterface* GetRvcEditInterface(TPersistent* object) {
  return dynamic_cast<IRvcEditInterface*>(object);
}

}  // namespace rv
