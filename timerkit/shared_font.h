// A named font shared by labels of two windows: a size or family change
// applies to every label that shares it.
#pragma once

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;

class SharedFont {
  public:
    explicit SharedFont(const QFont& font);

    // Gives `label` the font now and on every later change, while it lives.
    void bind(QLabel* label);
    // Point sizes below 1 are invalid for a font and become 1.
    void set_point_size(int point_size);
    void set_family(const QString& family);

    QFont font() const { return font_; }
    int point_size() const { return font_.pointSize(); }

  private:
    void apply();

    QFont font_;
    QList<QPointer<QLabel>> labels_;
};
