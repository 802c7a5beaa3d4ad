// The Preview on a large boundary file: tessaline-preview-bench FILE.bdy [RUNS]
// Prints the time to open it, the memory its line work holds and the growth of
// the process's resident memory, and the median redraw time of a canvas of
// 1280 by 800 pixels fitted, zoomed in by 8, 64 and 4096, and panned.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/preview.h"

namespace {

// Resident memory of this process in MB, now and at its peak.
double ProcessMemory(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024;
  return 0;
}

double MedianRedraw(tessaline::ui::PreviewCanvas& canvas, int runs, uint64_t& drawn) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    canvas.repaint();
    seconds.push_back(canvas.LastPaintSeconds());
  }
  drawn = canvas.LastDrawn();
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tessaline-preview-bench FILE.bdy [RUNS]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  tessaline::ui::Preview preview;
  preview.show();
  preview.Canvas()->setFixedSize(1280, 800);
  QApplication::processEvents();
  const double before = ProcessMemory("VmRSS:");
  QElapsedTimer timer;
  timer.start();
  if (!preview.OpenFile(QFile::decodeName(argv[1]))) {
    std::fprintf(stderr, "tessaline-preview-bench: %s\n", preview.FactsText().toStdString().c_str());
    return 1;
  }
  const double openSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  QApplication::processEvents();
  std::printf("opened in %.3f s; line work %.1f MB; resident memory grew by %.1f MB (peak %.1f MB)\n", openSeconds,
              static_cast<double>(preview.MemoryBytes()) / 1e6, ProcessMemory("VmRSS:") - before,
              ProcessMemory("VmHWM:"));
  tessaline::ui::PreviewCanvas& canvas = *preview.Canvas();
  uint64_t drawn = 0;
  const QPointF middle(640, 400);
  const struct {
    const char* What;
    double Zoom;
  } steps[] = {{"fitted", 1}, {"zoomed x8", 8}, {"zoomed x64", 8}, {"zoomed x4096", 64}};
  for (const auto& step : steps) {
    canvas.ZoomAt(middle, step.Zoom);
    const double seconds = MedianRedraw(canvas, runs, drawn);
    std::printf("redraw %-13s %7.1f ms median of %d, %llu points drawn\n", step.What, seconds * 1e3, runs,
                static_cast<unsigned long long>(drawn));
  }
  canvas.Fit();
  canvas.ZoomAt(middle, 8);
  canvas.Pan(QPointF(300, 150));
  const double seconds = MedianRedraw(canvas, runs, drawn);
  std::printf("redraw %-13s %7.1f ms median of %d, %llu points drawn\n", "panned x8", seconds * 1e3, runs,
              static_cast<unsigned long long>(drawn));
  return 0;
}
