/*
 * Sets a variable that Qt's xcb platform plugin reads as it connects.
 */
#include "qt/DisplayTransport.h"

#include <QByteArray>
#include <QtGlobal>

namespace zeadc {

void sendWindowsThroughTheSocket() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArray("1"));
}

}  // namespace zeadc
