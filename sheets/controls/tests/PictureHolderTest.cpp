/*
 * Checks a picture slot: packing and unpacking its data, loading files, shrinking, deleting, its
 * menu and its colour. Packed data is Base64 text of an info record followed by the image bytes;
 * the helpers build it from a generated image, and the tests load it, act on the slot and read the
 * graphic or pack it again. Services and folders reach a slot only through SetEnvironment, so a
 * test completes env_ before that call. Python with PIL has to be installed for the GIF and JPEG
 * checks.
 */
#include "sheets/controls/RVPictureHolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/codec/Base64.h"
#include "core/xml/ComponentText.h"
#include "sheets/controls/RVControlRegistry.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Red grows from left to right and green from top to bottom, with blue fixed. Dividing by the
// width keeps each value below 255: at width 2 the second column gets 255 / 2 = 127.
QImage Gradient(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
  return image;
}

// The system interpreter is preferred; otherwise the shell looks python3 up on its path.
std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Qt writes no GIF: PIL makes the test's GIF.
std::string GifBytes(int w, int h) {
  test::TempFolder dir;
  const std::string file = dir / "p.gif";
  // Error output is merged into r.output, so a missing PIL shows up in the message of the check
  // below.
  const auto r = test::RunCommand(Python() + " -c \"from PIL import Image; Image.new('RGB', (" + std::to_string(w) +
                                  ", " + std::to_string(h) + "), (200, 30, 60)).save('" + file + "')\" 2>&1");
  // A fatal ASSERT needs a function returning void, so a failure here is only recorded and the
  // function goes on to read the file.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Encode(const QImage& image, const char* format) {
  // A GIF takes over only the size of the image; its content is one flat colour.
  if (std::string(format) == "GIF") return GifBytes(image.width(), image.height());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  // The size is passed explicitly because image bytes contain zeros, which would end a C string
  // early.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The table name decides whether a picture counts as a master or as belonging to a sheet, which
// the menu and colour tests depend on. The model number M1 is read back after a round trip.
std::string Packed(const QImage& image, const char* format, const std::string& table = "Master_General") {
  TRVPictureInfo info;
  info.TableName = table;
  info.FieldName = "MainPicture";
  info.ModelNumber = "M1";
  return PackPicture(info, Encode(image, format));
}

// Answers the resize question as told and records what was asked.
class TScriptedResize : public IPictureResizeService {
public:
  bool Answer = false;
  int AskedWidth = 0, AskedHeight = 0, Saved = 0;
  int NewMaximum = 0;
  // The widths stay 0 until a question is put, which is how a test tells that nobody was asked.
  bool Ask(int w, int h, TPictureResizeChoice& prefs) override {
    AskedWidth = w, AskedHeight = h;
    if (NewMaximum) prefs.MaximumResolution = NewMaximum;
    return Answer;
  }
  void SavePreferences(const TPictureResizeChoice&) override { ++Saved; }
};

class PictureHolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    env_.PictureFolder = pictures_.path();
    env_.PictureDatabase = "Demo";
  }
  test::TempFolder pictures_;
  SheetEnvironment env_;
};

TEST_F(PictureHolderTest, PackedDataIsTheInfoRecordThenAJpegNearQuality85) {
  TrvcPicture holder;
  // An image set directly has no original bytes, so packing has to encode it.
  holder.SetGraphic(Gradient(320, 200));
  holder.GetPictureInfo().TableName = "Retail";
  const std::string packed = holder.GetPackedData();
  const std::string file = pictures_ / "packed.txt";
  // The unnamed stream closes at the end of the statement, so the file is complete before Python
  // reads it.
  std::ofstream(file, std::ios::binary) << packed;
  // The script checks the PNFO tag at the start of the decoded bytes, then searches for the JPEG
  // start marker, so it does not depend on the length of the info record. The last number printed
  // is the first quantization entry: quality 85 gives a scale of 200 - 2 * 85 = 30 percent, and
  // (16 * 30 + 50) / 100 is 5 in whole numbers.
  const std::string script =
      "import base64,io,sys\n"
      "from PIL import Image\n"
      "raw=base64.b64decode(open(sys.argv[1],'rb').read())\n"
      "assert raw[:4]==b'PNFO', raw[:4]\n"
      "i=raw.find(b'\\xff\\xd8\\xff')\n"
      "img=Image.open(io.BytesIO(raw[i:]))\n"
      "q=img.quantization[0]\n"
      "print(img.format, img.size[0], img.size[1], q[0])\n";
  const std::string scriptFile = pictures_ / "check.py";
  std::ofstream(scriptFile) << script;
  const auto r = test::RunCommand(Python() + " " + scriptFile + " " + file + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Quality 85 scales the standard luminance table's first entry (16) to 5.
  EXPECT_EQ(test::TrimLineBreaks(r.output), "JPEG 320 200 5");
}

TEST_F(PictureHolderTest, PngAndGifSurvivePackAndUnpack) {
  for (const char* format : {"PNG", "GIF", "BMP", "JPEG"}) {
    TrvcPicture holder;
    ASSERT_EQ(holder.LoadFromPackedData(Packed(Gradient(64, 48), format)), 0) << format;
    const std::string again = holder.GetPackedData();
    TrvcPicture back;
    ASSERT_EQ(back.LoadFromPackedData(again), 0) << format;
    // Each format comes back as a JPEG. That is lossy, so the size is compared and not the pixels.
    EXPECT_EQ(back.GetPictureKind(), pkJPEG) << format;
    EXPECT_EQ(back.GetGraphic().size(), QSize(64, 48)) << format;
    EXPECT_EQ(back.GetPictureInfo().ModelNumber, "M1");
  }
  // A JPEG is stored again as it came, byte for byte.
  TrvcPicture jpeg;
  const std::string packed = Packed(Gradient(50, 40), "JPEG");
  ASSERT_EQ(jpeg.LoadFromPackedData(packed), 0);
  EXPECT_EQ(jpeg.GetPackedData(), packed);
}

TEST_F(PictureHolderTest, UndecodableDataRaisesAndKeepsTheSlot) {
  TrvcPicture holder;
  ASSERT_EQ(holder.LoadFromPackedData(Packed(Gradient(30, 20), "PNG")), 0);
  TRVPictureInfo info;
  info.TableName = "Other";
  // The info record is valid here and only the image is not. The new info must not be taken over
  // before the image has been decoded, or the slot would show one picture under the name of
  // another.
  EXPECT_THROW(holder.LoadFromPackedData(PackPicture(info, "not a picture at all")), ERVPictureError);
  EXPECT_EQ(holder.GetGraphic().size(), QSize(30, 20));
  EXPECT_EQ(holder.GetPictureInfo().TableName, "Master_General");
  // A wrong tag is reported by a return code, unlike an undecodable image, which throws. The slot
  // keeps its picture in both cases.
  EXPECT_EQ(holder.LoadFromPackedData(Base64Encode("XXXXjunk", 76)), kPictureBadTag);
  EXPECT_EQ(holder.GetGraphic().size(), QSize(30, 20));
  EXPECT_EQ(holder.LoadFromFile(pictures_ / "missing.jpg"), -4);
  // Through the link a bad value empties the slot and raises nothing.
  holder.RVLink().SetData(PackPicture(info, "still no picture"));
  EXPECT_EQ(holder.GetPictureKind(), pkEmpty);
}

TEST_F(PictureHolderTest, HeaderOnlyTextLoadsItsFileOnlyInsideThePictureFolder) {
  std::filesystem::create_directories(pictures_ / "Demo.PC5");
  // The file holds a plain JPEG without an info record, so the model M7 and the table Retail
  // expected below can only come from this name.
  const std::string name = MakePictureFileName("Retail", "M7", "", "MainPicture");
  std::ofstream(pictures_ / ("Demo.PC5/" + name), std::ios::binary) << Encode(Gradient(40, 30), "JPEG");
  test::TempFolder outside;
  // This file exists and decodes, so when it fails to load the reason is its place and not its
  // content.
  std::ofstream(outside / "secret.jpg", std::ios::binary) << Encode(Gradient(10, 10), "JPEG");
  struct Case {
    std::string relative;
    bool loads;
  };
  // The folder follows from the database name Demo. A backslash works as a separator and a bare
  // name is looked up in that folder, but a name under Other.PC5 does not fall back to it.
  const Case cases[] = {
      {"Demo.PC5\\" + name, true},
      {name, true},
      {"Other.PC5\\" + name, false},
      {"Demo.PC5/absent.jpg", false},
      {"../" + std::filesystem::path(outside.path()).filename().string() + "/secret.jpg", false},
      {outside / "secret.jpg", false},
  };
  for (const Case& c : cases) {
    TrvcPicture holder;
    holder.SetEnvironment(env_);
    // The slot starts with a picture, so the empty slot expected after a failed load proves that
    // the old one was removed.
    holder.SetGraphic(Gradient(5, 5));
    TRVPictureInfo info;
    info.RelativeName = c.relative;
    // The code is -3 whether or not the file was found. It is no sign of failure by itself, so the
    // graphic has to be checked.
    EXPECT_EQ(holder.LoadFromPackedData(PackPicture(info, "")), -3) << c.relative;
    if (c.loads) {
      EXPECT_EQ(holder.GetGraphic().size(), QSize(40, 30)) << c.relative;
      EXPECT_EQ(holder.GetPictureInfo().ModelNumber, "M7");
      EXPECT_EQ(holder.GetPictureInfo().TableName, "Retail");
    } else {
      EXPECT_EQ(holder.GetPictureKind(), pkEmpty) << c.relative;
    }
  }
}

TEST_F(PictureHolderTest, ShrinkingWideAndTallPictures) {
  struct Case {
    int w, h, max;
    QSize expected;
  };
  // The longer side is brought down to the maximum and the other follows in proportion: 1000 x
  // 3000 at 800 gives 1000 * 800 / 3000 = 266.7, rounded to 267. A picture that already fits is
  // left alone.
  const Case cases[] = {{2400, 1200, 1200, {1200, 600}}, {900, 1800, 1200, {600, 1200}},
                        {1200, 900, 1200, {1200, 900}},  {1000, 3000, 800, {267, 800}}};
  for (const Case& c : cases) {
    TrvcPicture holder;
    ASSERT_EQ(holder.LoadFromPackedData(Packed(Gradient(c.w, c.h), "JPEG")), 0);
    holder.ApplyMaximumResolution(c.max);
    EXPECT_EQ(holder.GetGraphic().size(), c.expected) << c.w << "x" << c.h;
  }
  // A shrunk JPEG is encoded anew, not stored as it came.
  TrvcPicture holder;
  holder.LoadFromPackedData(Packed(Gradient(2400, 1200), "JPEG"));
  holder.ApplyMaximumResolution(1200);
  TrvcPicture back;
  back.LoadFromPackedData(holder.GetPackedData());
  EXPECT_EQ(back.GetGraphic().size(), QSize(1200, 600));
}

TEST_F(PictureHolderTest, PictureLoadedFollowsTheResizePreference) {
  struct Case {
    TRVResizePicOption option;
    bool answer;
    QSize expected;
    bool asked;
  };
  // In the last two cases the scripted answer contradicts the expected size, so a slot that asked
  // and obeyed would fail.
  const Case cases[] = {{rsAskResize, false, {2400, 1200}, true},
                        {rsAskResize, true, {1200, 600}, true},
                        {rsAlwaysResize, false, {1200, 600}, false},
                        {rsNeverResize, true, {2400, 1200}, false}};
  for (const Case& c : cases) {
    auto resize = std::make_shared<TScriptedResize>();
    resize->Answer = c.answer;
    env_.PictureResize = resize;
    env_.ResizePictures = c.option;
    TrvcPicture holder;
    holder.SetEnvironment(env_);
    int changed = 0;
    holder.OnPictureChanged = [&](TrvcPicture*) { ++changed; };
    holder.LoadFromPackedData(Packed(Gradient(2400, 1200), "JPEG"));
    holder.PictureLoaded();
    EXPECT_EQ(holder.GetGraphic().size(), c.expected) << c.option;
    EXPECT_EQ(resize->AskedWidth == 2400, c.asked) << c.option;
    // Loading and PictureLoaded together report one change, even when the picture was also
    // resized.
    EXPECT_EQ(changed, 1);
  }
  // Headless nobody is asked and the picture stays as loaded.
  TrvcPicture headless;
  // No environment is set on this slot, so it has no service to ask.
  headless.LoadFromPackedData(Packed(Gradient(2400, 1200), "JPEG"));
  headless.PictureLoaded();
  EXPECT_EQ(headless.GetGraphic().size(), QSize(2400, 1200));
}

TEST_F(PictureHolderTest, DeleteAsksAndKeepsThePictureOnError) {
  class TPrompts : public IPromptService {
  public:
    int Answer = ModalResult::Yes;
    std::vector<std::string> Texts;
    int Ask(const TPromptRequest& r) override {
      Texts.push_back(r.Text);
      return Answer;
    }
  };
  auto prompts = std::make_shared<TPrompts>();
  env_.Prompts = prompts;
  TrvcPicture holder;
  holder.SetEnvironment(env_);
  holder.SetGraphic(Gradient(20, 20));
  EXPECT_FALSE(holder.DeletePicture()) << "no handler: nothing is asked";
  EXPECT_TRUE(prompts->Texts.empty());
  // The exception must not leave DeletePicture. It becomes a second prompt after the question, and
  // the picture stays because the handler did not finish.
  holder.OnDeletePicture = [](TrvcPicture*) { throw std::runtime_error("database is locked"); };
  EXPECT_FALSE(holder.DeletePicture());
  EXPECT_EQ(holder.GetGraphic().size(), QSize(20, 20));
  ASSERT_EQ(prompts->Texts.size(), 2u);
  EXPECT_NE(prompts->Texts[1].find("database is locked"), std::string::npos);
  int deleted = 0;
  holder.OnDeletePicture = [&](TrvcPicture*) { ++deleted; };
  // After No the handler must not run; the count of 1 below comes from the Yes alone.
  prompts->Answer = ModalResult::No;
  EXPECT_FALSE(holder.DeletePicture());
  prompts->Answer = ModalResult::Yes;
  EXPECT_TRUE(holder.DeletePicture());
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(holder.GetPictureKind(), pkEmpty);
  EXPECT_EQ(prompts->Texts.back(), "Are you sure you want to delete this picture?");
}

TEST_F(PictureHolderTest, MenuOverMasterSheetSpecificHiddenAndEmptySlots) {
  // Lists the visible items in menu order and marks disabled ones with "(off)". Each name is
  // followed by a blank, so the expected strings end in one too.
  auto visible = [](const std::vector<TPictureMenuItem>& menu) {
    std::string names;
    for (const auto& item : menu)
      if (item.Visible) names += std::string(item.Name) + (item.Enabled ? "" : "(off)") + " ";
    return names;
  };
  TrvcPicture master;
  master.IsMasterPicture = true;
  master.LoadFromPackedData(Packed(Gradient(1600, 900), "JPEG"));
  master.OnMakeCompositeFromMasters = [](TrvcPicture*) {};
  // The argument of UpdateMenu governs pasting: false leaves pupPaste visible but disabled, and
  // true enables it unless the slot is read-only.
  EXPECT_EQ(visible(master.UpdateMenu(false)),
            "pupChange pupClear pupLine1 pupSizeInfo pupResize pupRotateLeft pupRotateRight pupLine2 pupCopy "
            "pupPaste(off) pupCompAlts ");
  EXPECT_EQ(TrvcPicture::FindMenuItem(master.UpdateMenu(false), "pupSizeInfo")->Caption,
            "Picture Size: 1600 x 900 pixels");
  EXPECT_EQ(TrvcPicture::FindMenuItem(master.UpdateMenu(false), "pupNothing"), nullptr);

  TrvcPicture sheet;
  sheet.SheetMainTable = "Retail";
  // The table in the picture equals SheetMainTable, which makes it sheet specific and brings in
  // pupUseMaster and pupType.
  sheet.LoadFromPackedData(Packed(Gradient(100, 80), "JPEG", "Retail"));
  sheet.OnGetAltPictures = [](TrvcPicture*, std::vector<std::string>& names) { names = {"Side", "", "Back"}; };
  EXPECT_EQ(visible(sheet.UpdateMenu(true)),
            "pupChange pupUseMaster pupUseAltPic pupLine1 pupType pupSizeInfo pupRotateLeft pupRotateRight pupLine2 "
            "pupCopy pupPaste ");
  // UpdateMenu fills AltPictures from the handler and drops blank names, so the list is current
  // only after a menu update.
  EXPECT_EQ(sheet.AltPictures, (std::vector<std::string>{"Side", "Back"}));
  EXPECT_EQ(TrvcPicture::FindMenuItem(sheet.UpdateMenu(true), "pupType")->Caption, "Using Sheet Specific Picture");
  sheet.PicturesUnlocked = false;
  EXPECT_FALSE(TrvcPicture::FindMenuItem(sheet.UpdateMenu(true), "pupUseMaster")->Enabled);

  TrvcPicture hidden;
  hidden.SheetMainTable = "Retail";
  hidden.RVLink().SetDataName("Picture_01");
  hidden.LoadFromPackedData(Packed(Gradient(10, 10), "JPEG", "Retail"));
  // Hiding puts a small plain 8 x 8 picture in the slot instead of emptying it, so the slot
  // overrides the master. The menu then offers pupRetailClear and leaves out the size.
  hidden.HideMasterPicture();
  EXPECT_EQ(hidden.GetGraphic().size(), QSize(8, 8));
  EXPECT_EQ(hidden.GetGraphic().pixel(3, 3), qRgb(255, 255, 0xBF));
  const auto hiddenMenu = hidden.UpdateMenu(false);
  EXPECT_EQ(TrvcPicture::FindMenuItem(hiddenMenu, "pupType")->Caption, "Master Picture Hidden");
  EXPECT_TRUE(TrvcPicture::FindMenuItem(hiddenMenu, "pupRetailClear")->Visible);
  EXPECT_FALSE(TrvcPicture::FindMenuItem(hiddenMenu, "pupSizeInfo")->Visible);

  TrvcPicture empty;
  empty.ReadOnly = true;
  EXPECT_EQ(visible(empty.UpdateMenu(true)), "pupChange(off) pupHideMaster(off) pupLine2 pupCopy(off) pupPaste(off) ");
  empty.ReadOnly = false;
  // Switching the menu off disables the items, hidden ones included, but does not remove them.
  empty.MenuEnabled = false;
  for (const auto& item : empty.UpdateMenu(true)) EXPECT_FALSE(item.Enabled) << item.Name;
}

TEST_F(PictureHolderTest, LinkValueSetsTheSlotColour) {
  TrvcPicture holder;
  holder.RVLink().SetData(Packed(Gradient(10, 10), "JPEG", "Retail"));
  EXPECT_EQ(holder.Color, kSheetPictureColor);
  // The lower-case master01 still counts as a master table, so the slot turns white.
  holder.RVLink().SetData(Packed(Gradient(10, 12), "JPEG", "master01"));
  EXPECT_EQ(holder.Color, clWhite);
  // With pictures not shown, the grey takes precedence over the colour for a sheet's own picture.
  holder.SetShowPicture(false);
  holder.RVLink().SetData(Packed(Gradient(10, 10), "JPEG", "Retail"));
  EXPECT_EQ(holder.Color, kHiddenPictureGrey);
  holder.SetEnabled(false);
  holder.RVLink().SetData(Packed(Gradient(10, 14), "JPEG"));
  EXPECT_EQ(holder.GetPictureKind(), pkEmpty) << "a disabled slot holds no picture";
}

TEST_F(PictureHolderTest, HoldersWorkOnWorkerThreads) {
  const std::string packed = Packed(Gradient(300, 200), "PNG");
  std::vector<std::thread> workers;
  // Each worker writes only its own element, so no lock is needed. A vector of bool would pack the
  // flags together and make these writes race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        TrvcPicture holder;
        // A worker that fails just stops, which leaves its count below 5 and fails the comparison
        // after the join.
        if (holder.LoadFromPackedData(packed) != 0) return;
        // A quarter turn swaps the sides, so 300 x 200 becomes 200 x 300.
        holder.Rotate(true);
        TrvcPicture back;
        if (back.LoadFromPackedData(holder.GetPackedData()) == 0 && back.GetGraphic().size() == QSize(200, 300))
          ++ok[static_cast<std::size_t>(t)];
      }
    });
  // The counts may be read only after the joins, when no worker is still writing.
  for (auto& w : workers) w.join();
  EXPECT_EQ(ok, std::vector<int>(4, 5));
}

TEST_F(PictureHolderTest, RoundTripsThroughComponentText) {
  // The classes have to be registered before the text is read, since the reader creates the object
  // from the class named in it.
  RegisterSheetControlClasses();
  TrvcPicture holder;
  holder.Name = "picMain";
  holder.IsMasterPicture = true;
  holder.RVLink().SetDataName("Picture_02");
  const std::string text = ComponentToDFMText(holder);
  auto read = ReadComponentText(text);
  // The pointer is borrowed from read, which has to stay alive as long as back is used.
  auto* back = dynamic_cast<TrvcPicture*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsMasterPicture);
  EXPECT_EQ(back->RVLink().DataName(), "Picture_02");
  // Writing the copy out again and comparing the texts also covers properties not checked one by
  // one, such as the name.
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

}  // namespace
}  // namespace rv
