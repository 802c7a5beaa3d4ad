#pragma once
// Answers the program's real modal windows in tests, as a person would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace tessaline::ui::test {

// Answers the program's real modal windows one after the other, as a person
// would, while the command runs.
class ModalScript : public QObject {
 public:
  explicit ModalScript(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || next_ >= steps_.size()) return;
      last_ = modal;
      steps_[next_++](modal);
    });
    timer_.start();
  }
  std::size_t Done() const { return next_; }

 private:
  std::vector<std::function<void(QWidget*)>> steps_;
  std::size_t next_ = 0;
  QPointer<QWidget> last_;
  QTimer timer_;
};

// An unexpected window fails the test and is closed, so that the run goes on.
inline void Refuse(QWidget* w, const char* why = "an unexpected window") {
  ADD_FAILURE() << why << ": " << w->metaObject()->className() << " " << w->windowTitle().toStdString();
  QMetaObject::invokeMethod(w, "reject");
}

}  // namespace tessaline::ui::test
