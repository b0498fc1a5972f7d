// The help texts and the web address; the address and the version come from the build.
#include "app/window_texts.h"

namespace kelvaro {

namespace {

constexpr char kEnglishHelpLead[] =
    " absolutely free-of-charge. We apologize for the simple interface. The program allows to "
    "recognize and to decode codes of a format PDF417. As the program free-of-charge, the speed "
    "of recognition is not optimized, the code is recognized only when settle down correctly (at "
    "turn on a side - recognition is not made). If you want to receive the custom solution "
    "(sources codes) with better results optimized under your conditions of statement of a task";

constexpr char kRussianHelpLead[] =
    " абсолютно бесплатная. Приносим извинения за простой интерфейс. Программа позволяет "
    "распознавать и декодировать PDF417 коды. Так как программа бесплатная, то скорость "
    "распознавания неоптимизированна, код распознается только когда располагаются правильно (при "
    "повороте на бок - нет). Если вы хотите получить программное решение (исходные коды) с более "
    "высокой достоверностью распознавания, повёрнутым на любые углы и с более высокой "
    "производительностью - обращайтесь на сайт";

QString HelpText(const char* opening, const char* lead) {
  return QString::fromUtf8(opening) + ProductTitle() + QString::fromUtf8(lead) + ' ' +
         MakerWebAddress() + '.';
}

}  // namespace

QString ProductVersion() {
  return QStringLiteral(KELVARO_VERSION);
}

QString ProductTitle() {
  return QString::fromUtf8(kProductName) + ' ' + ProductVersion();
}

QString MakerWebAddress() {
  return QString::fromUtf8(KELVARO_WEB_ADDRESS);
}

QUrl MakerWebUrl() {
  return QUrl::fromUserInput(MakerWebAddress());
}

QString EnglishHelpText() {
  return HelpText("The program ", kEnglishHelpLead);
}

QString RussianHelpText() {
  return HelpText("", kRussianHelpLead);
}

}  // namespace kelvaro
