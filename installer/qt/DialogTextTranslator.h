// Qt's own standard buttons (those of QMessageBox and QDialogButtonBox)
// with the texts of DialogTexts, so that they follow the same redirection.
#pragma once

#include <QTranslator>

// Answers Qt's requests for the texts of its standard buttons (the contexts
// QPlatformTheme and QGnomeTheme) from the records of DialogTexts; every
// other text is left to Qt.
class TDialogTextTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
};
