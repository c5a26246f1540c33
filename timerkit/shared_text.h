// A text shown by several labels at once (the clock text, the title line of a
// timer's two windows). One per run: nothing is shared between runs.
#pragma once

#include <QObject>
#include <QString>

class QLabel;

class SharedText : public QObject {
    Q_OBJECT
  public:
    explicit SharedText(QObject* parent = nullptr, const QString& text = QString());

    QString text() const { return text_; }
    // Sets the text; every bound label shows it. `changed` is emitted only when
    // the text differs from the one held.
    void set(const QString& text);

    // Shows the text in `label` as plain text, now and on every change, for as
    // long as both live.
    void bind(QLabel* label);

  signals:
    void changed(const QString& text);

  private:
    QString text_;
};
