// SPDX-License-Identifier: GPL-3.0-or-later
// The page device printing through a private cupsd: what arrives at the
// queue's file device, one job per document, the destination's paper and
// resolution, and the printer that is gone or refuses the job.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/page_device.h"
#include "app/print_settings.h"
#include "platform/print.h"
#include "platform/profile.h"
#include "tests/app/print_test_support.h"
#include "tests/input/key_script.h"

namespace {

using printing::Quote;
using printing::ReadFile;

class CupsPrinting : public printing::CupsSuite {
 protected:
  static void SetUpTestSuite() {
    StartSuite("cupsprint", {"laser", "tinta=Letter,300dpi", "tres"});
  }
  void TearDown() override { printing::RemoveTree(dir_); }

  void SetUp() override {
    ASSERT_TRUE(started_) << "the private cupsd did not start";
    PrintSettings = PrintSettingsRecord{};
    dir_ = printing::MakeTempDir("cupsdoc");
    rough_ = dir_ + "/rascunho";
    Set("IMPRESSORA", "");
    Set("RASCUNHO", rough_);
    document_ = dir_ + "/relatorio.txt";
    std::ofstream(document_) << "x\n";
    mark_ = keys::TraceMark();
    jobs_before_ = cups_->CompletedJobs().size();
  }

  size_t NewJobs() const { return cups_->CompletedJobs().size() - jobs_before_; }

  // The job's name as the scheduler keeps it in the job's control file.
  std::string ControlFile(int job) const {
    char name[16];
    std::snprintf(name, sizeof name, "/c%05d", job);
    return ReadFile(cups_->dir() + "/spool" + name);
  }

  std::string dir_, rough_, document_;
  size_t jobs_before_ = 0;
};

TEST_F(CupsPrinting, CupsDefaultQueueGetsTheWholeDocumentAsOneJob) {
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("printer-start"), "printer-start laser");
  EXPECT_EQ(PageMetrics.TextLineHeight, 113);
  for (int page = 1; page <= 3; ++page) {
    Line("pagina " + std::to_string(page));
    Emit(std::string(9, ' '));
    Line("recuo");
    if (page < 3) Emit("\f");
  }
  ASSERT_TRUE(PrinterEnd());
  EXPECT_EQ(TraceLine("job-end"), "job-end laser");
  ASSERT_TRUE(cups_->WaitJobs());
  EXPECT_EQ(NewJobs(), 1u);

  const std::string pdf = cups_->Output("laser");
  EXPECT_EQ(printing::PdfPages(pdf), 3);
  EXPECT_EQ(printing::PdfPageSize(pdf), "595 x 842");
  EXPECT_NE(printing::Run("pdffonts " + Quote(pdf)).find("LiberationMono"), std::string::npos);
  const auto words = printing::PdfWords(pdf, 2);
  const printing::Word* page = printing::FindWord(words, "pagina");
  const printing::Word* indent = printing::FindWord(words, "recuo");
  ASSERT_TRUE(page && indent) << printing::Run("pdftotext " + Quote(pdf) + " -");
  // The queue's printable area starts 12 points in; 60 dots are 7.2 points.
  EXPECT_NEAR(page->x_min, 12, 0.1);
  EXPECT_NEAR(indent->x_min - page->x_min, 9 * 7.2, 0.05);
  EXPECT_NEAR(indent->y_max - page->y_max, 113 * 0.12, 0.05);
  EXPECT_NE(printing::Run("pdftotext -f 2 -l 2 " + Quote(pdf) + " -").find("pagina 2"),
            std::string::npos);
  // The job is named after the printed file.
  const std::string id = TraceLine("job-end").empty() ? "" : cups_->CompletedJobs().back();
  const int job = std::atoi(id.substr(id.find('-') + 1).c_str());
  EXPECT_NE(ControlFile(job).find(document_), std::string::npos);
}

TEST_F(CupsPrinting, TheChosenQueueGivesItsPaperAndResolution) {
  Set("IMPRESSORA", "tinta");
  ASSERT_TRUE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("printer-start"), "printer-start tinta");
  // 300 dpi: size 12 is an em of 50, Courier New's height 57, width 30.
  EXPECT_EQ(PageMetrics.TextLineHeight, 57);
  EXPECT_EQ(PageMetrics.CharWidth, 30);
  EXPECT_EQ(PageMetrics.TopY, 7);
  Emit(std::string(10, ' '));
  Line("carta");
  ASSERT_TRUE(PrinterEnd());
  ASSERT_TRUE(cups_->WaitJobs());
  EXPECT_EQ(NewJobs(), 1u);
  const std::string pdf = cups_->Output("tinta");
  EXPECT_EQ(printing::PdfPageSize(pdf), "612 x 792");
  const auto words = printing::PdfWords(pdf);
  const printing::Word* w = printing::FindWord(words, "carta");
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->x_min, 12 + 10 * 30 * 72.0 / 300, 0.1);
}

TEST_F(CupsPrinting, APrinterThatIsGoneStopsTheStart) {
  Set("IMPRESSORA", "fantasma");
  std::ofstream(rough_) << "anterior";
  EXPECT_FALSE(PrinterStart(document_));
  EXPECT_EQ(TraceLine("speak A impressora"), "speak A impressora não foi encontrada: fantasma");
  EXPECT_EQ(ReadFile(rough_), "anterior");
}

TEST_F(CupsPrinting, AQueueThatRejectsJobsStopsTheStart) {
  cups_->Lp("cupsreject tres");
  Set("IMPRESSORA", "tres");
  EXPECT_FALSE(PrinterStart(document_));
  cups_->Lp("cupsaccept tres");
  EXPECT_EQ(TraceLine("speak A impressora"),
            "speak A impressora não está aceitando trabalhos: tres");
}

TEST_F(CupsPrinting, AJobRefusedAtTheEndIsSaidAndTheRoughCopyIsWhole) {
  Set("IMPRESSORA", "tres");
  ASSERT_TRUE(PrinterStart(document_));
  Line("recusado");
  Emit("\f");
  Line("fim");
  cups_->Lp("cupsreject tres");
  EXPECT_FALSE(PrinterEnd());
  cups_->Lp("cupsaccept tres");
  EXPECT_EQ(TraceLine("speak A impressora"), "speak A impressora recusou o trabalho");
  EXPECT_EQ(ReadFile(rough_), "recusado\r\n\ffim\r\n");
  EXPECT_EQ(NewJobs(), 0u);
}

// A queue marked as an embosser ends its raw job through the same report:
// what is traced and heard of a refusal does not hang on the kind of job.
TEST_F(CupsPrinting, ARefusalAtTheEndIsReportedAlikeForInkAndBraille) {
  for (const bool braille : {false, true}) {
    SCOPED_TRACE(braille ? "Braille" : "ink");
    ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "IMPRBRAILLE", "IMPRESSORAS",
                                             braille ? "tres" : ""));
    Set("IMPRESSORA", "tres");
    mark_ = keys::TraceMark();
    ASSERT_TRUE(PrinterStart(document_));
    EXPECT_EQ(PrinterIsBraille(), braille);
    Line("recusado");
    cups_->Lp("cupsreject tres");
    EXPECT_FALSE(PrinterEnd());
    cups_->Lp("cupsaccept tres");
    const std::string refused = TraceLine("job-refused");
    EXPECT_EQ(refused.rfind("job-refused ", 0), 0u) << refused;
    EXPECT_NE(refused.find("not accepting"), std::string::npos) << refused;
    EXPECT_EQ(TraceLine("speak A impressora"), "speak A impressora recusou o trabalho");
    EXPECT_EQ(TraceLine("job-end"), "");
    EXPECT_EQ(TraceLine("message IMTOT"), "");
  }
  ASSERT_TRUE(platform::WriteProfileString("AUDIRA.INI", "IMPRBRAILLE", "IMPRESSORAS", ""));
  EXPECT_EQ(NewJobs(), 0u);
}

TEST_F(CupsPrinting, CopiesAreOneJob) {
  ASSERT_TRUE(PrinterStart(document_));
  for (int copy = 1; copy <= 3; ++copy) {
    Line("copia " + std::to_string(copy));
    if (copy < 3) Emit("\f");
  }
  ASSERT_TRUE(PrinterEnd());
  ASSERT_TRUE(cups_->WaitJobs());
  EXPECT_EQ(NewJobs(), 1u);
  EXPECT_EQ(printing::PdfPages(cups_->Output("laser")), 3);
}

// The hand-over to CUPS cut short, through the print operations: once by
// the service dropping (the rest of the document is refused), once by the
// program being killed halfway through the upload. Neither may leave a job
// behind, printed short or waiting for the rest, and the user hears what
// happened when the program is still there to say it.
namespace upload {
size_t g_sent = 0;
size_t g_cut_at = 0;
bool g_kill = false;
bool CutShort(void* connection, const char* data, size_t length) {
  if (g_sent + length > g_cut_at) {
    const size_t part = g_cut_at - g_sent;
    if (part > 0) platform::SystemPrintOperations().upload_piece(connection, data, part);
    if (g_kill) raise(SIGKILL);
    return false;
  }
  g_sent += length;
  return platform::SystemPrintOperations().upload_piece(connection, data, length);
}
}  // namespace upload

TEST_F(CupsPrinting, AnUploadCutShortLeavesNoJob) {
  const std::string queued_before = cups_->Lp("lpstat -o");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed midway" : "service dropped midway");
    upload::g_sent = 0;
    upload::g_cut_at = 20000;
    upload::g_kill = killed;
    auto print = [this] {
      platform::SetPrintOperations({upload::CutShort});
      const bool ended = PrinterStart(document_) && [this] {
        for (int page = 1; page <= 40; ++page) {
          Line("Uma linha da página " + std::to_string(page) + " com texto que ocupa lugar.");
          Emit("\f");
        }
        return PrinterEnd();
      }();
      platform::SetPrintOperations(platform::SystemPrintOperations());
      return ended;
    };
    if (killed) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) _exit(print() ? 0 : 1);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      EXPECT_FALSE(print());
      EXPECT_EQ(TraceLine("speak O servi"),
                "speak O serviço de impressão deixou de responder; o trabalho não foi impresso: "
                "laser");
    }
    // The scheduler has had its moment to take (or drop) what it got.
    usleep(1500 * 1000);
    EXPECT_EQ(cups_->Lp("lpstat -o"), queued_before) << "a job is left waiting";
    EXPECT_EQ(NewJobs(), 0u) << "a job was printed short";
  }
}

}  // namespace
