#include "app/startup.h"

#include "core/language_profile.h"
#include "core/texts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace kv {

int runApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(currentProfile().textDirection);
    QMainWindow window;
    window.setCentralWidget(new QLabel(Tr{u"چوونەژوورەوە"_s, u"ورود"_s, u"Sign in"_s}));
    window.show();
    return app.exec();
}

} // namespace kv
