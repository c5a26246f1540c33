// A screen reader for tests: it keeps what each tell() gave it, in order.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <utility>

#include "platform/screen_reader.h"

class FakeScreenReader : public ScreenReader {
  public:
    // Installs itself as the program-wide reader for its lifetime.
    FakeScreenReader() { ScreenReader::set_instance(this); }
    ~FakeScreenReader() override { ScreenReader::set_instance(nullptr); }
    FakeScreenReader(const FakeScreenReader&) = delete;
    FakeScreenReader& operator=(const FakeScreenReader&) = delete;

    void tell(QObject* focus, const QString& text) override {
        told_.append(text);
        last_focus_ = focus;
    }
    // The texts told so far, and forgets them.
    QStringList take() { return std::exchange(told_, {}); }
    QObject* last_focus() const { return last_focus_; }

  private:
    QStringList told_;
    QPointer<QObject> last_focus_;
};
