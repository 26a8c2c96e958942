#include "app/forms.h"
#include "app/phonemodule.h"
#include "shared/constants.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8(shared::ApplicationTitle));
    CreateForms();
    Forms().phonebookform->show();
    int rc = app.exec();
    DestroyForms();
    return rc;
}
