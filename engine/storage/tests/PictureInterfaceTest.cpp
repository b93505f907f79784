// Picture packets of product grids against a picture folder on disk: kept or
// replaced, the replacement decoded by Python's base64 and read back as the
// server's record followed by the file.
#include "StorageFixture.h"
#include "platform/stream/AtomicFile.h"
#include "engine/storage/RVPictureInterface.h"

#include "core/data/ProductDataGrid.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabase = "Acme";

// Each test works on two folder trees, one standing for the server and one for the client. Picture
// puts files into either tree, ClientPacket turns the client's find into the text a client would
// send, and DecodeReplace takes apart an answer that carries a file.
class PictureInterface : public StorageFixture {
protected:
  void SetUp() override {
    StorageFixture::SetUp();
    serverRoot_ = folder_ + "/Server/";
    clientRoot_ = folder_ + "/Client/";
    // Picture and the tests write the folder name out as "Acme.PC5", so it has to change together
    // with kDatabase.
    fs::create_directories(serverRoot_ + "Acme.PC5");
    fs::create_directories(clientRoot_ + "Acme.PC5");
  }

  static std::string Picture(const std::string& root, const std::string& model, const std::string& dash,
                             const std::string& field, const std::string& bytes) {
    const std::string path = root + "Acme.PC5/" + MakePictureFileName("Master_General", model, dash, field);
    WriteFileAtomic(path, bytes);
    return path;
  }

  // The record of the client's copy, as a client finds it below its root.
  std::string ClientPacket(const std::string& model, const std::string& dash, const std::string& field,
                           TRVPictureInfo* info = nullptr) {
    // Locate looks at the disk at this moment, so a test has to place its client files before it
    // asks for the packet. A file changed afterwards does not alter a packet already made.
    TRVPictureInfo client;
    client.Locate(clientRoot_, kDatabase, "Master_General", model, dash, field);
    if (info) *info = client;
    return client.SaveToString();
  }

  // Python decodes a "replace" answer; the record and the file bytes behind it.
  void DecodeReplace(const std::string& answer, TRVPictureInfo& record, std::string& file) {
    // The script insists on the closing R, strips it, and checks that the base64 comes in CRLF
    // lines of 76 characters with a last line of 1 to 76. It prints hex because the decoded bytes
    // are binary and come back as text.
    const std::string hex = Python(
        "import sys, base64\n"
        "t = open(sys.argv[1], 'rb').read()\n"
        "assert t.endswith(b'R'), t[-5:]\n"
        "lines = t[:-1].split(b'\\r\\n')\n"
        "assert all(len(l) == 76 for l in lines[:-1]) and 0 < len(lines[-1]) <= 76\n"
        "sys.stdout.write(base64.b64decode(b''.join(lines), validate=True).hex())\n",
        answer);
    std::string bytes;
    // Two hex digits make one byte, "ff" giving 0xFF. The bound i + 1 drops an odd character left
    // at the end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    TMemoryStream stream(bytes);
    // ASSERT needs a void function, which is why the results leave through reference parameters. A
    // failure here ends only this helper, not the test that called it.
    ASSERT_EQ(record.LoadFromStream(stream), RESULT_OK);
    // Loading the record leaves the stream just behind it, so whatever remains is the picture
    // file.
    file = stream.ReadBytes(stream.Size() - stream.Position());
  }

  std::string serverRoot_, clientRoot_;
};

TEST_F(PictureInterface, CurrentCopiesAreKept) {
  const std::string serverFile = Picture(serverRoot_, "M1", "A", "MainPicture", "server jpeg");
  const std::string clientFile = Picture(clientRoot_, "M1", "A", "MainPicture", "client jpeg");
  // Same step, same file time: kept.
  fs::last_write_time(clientFile, fs::last_write_time(serverFile));
  const std::string packet = ClientPacket("M1", "A", "MainPicture");
  EXPECT_EQ(ResolvePicturePacket(serverRoot_, kDatabase, packet), packet + "L");
  // An empty packet stays empty and gets no L, while a text that is no record comes back unchanged
  // with the L behind it.
  EXPECT_EQ(ResolvePicturePacket(serverRoot_, kDatabase, ""), "");
  EXPECT_EQ(ResolvePicturePacket(serverRoot_, kDatabase, "no record"), "no recordL");

  // Deleted on the server: the client keeps its copy.
  fs::remove(serverFile);
  EXPECT_EQ(ResolvePicturePacket(serverRoot_, kDatabase, packet), packet + "L");
}

TEST_F(PictureInterface, CloserOrChangedPicturesAreReplaced) {
  // The picture has 4 + 300 + 2 = 306 bytes. Base64 turns these alone into 408 characters, so the
  // answer surely spans several 76-character lines.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, '\x11') + "\xFF\xD9";
  Picture(serverRoot_, "M1", "A", "MainPicture", jpeg);
  Picture(clientRoot_, "M1", "", "MainPicture", "older, without dash code");
  TRVPictureInfo client;
  const std::string packet = ClientPacket("M1", "A", "MainPicture", &client);
  // The client's only copy lacks the dash code and is found at step 3. The server has one with
  // dash code A, found at step 2, and the lower step wins.
  ASSERT_EQ(client.FoundStep, 3);

  TRVPictureInfo record;
  std::string file;
  DecodeReplace(ResolvePicturePacket(serverRoot_, kDatabase, packet), record, file);
  EXPECT_EQ(record.FoundStep, 2);
  // The record names the file with a backslash, although the test wrote it under a path with a
  // forward slash.
  EXPECT_EQ(record.RelativeName, "Acme.PC5\\" + MakePictureFileName("Master_General", "M1", "A", "MainPicture"));
  EXPECT_EQ(file, jpeg);

  // The same step with another file time is replaced too.
  TRVPictureInfo same;
  // Locating in the server's own tree gives the same step and time as the server will find, so the
  // flipped bit is the only difference. 0x1000 is 4096 units of 100 ns, about 0.4 ms, and even
  // that counts as a change.
  same.Locate(serverRoot_, kDatabase, "Master_General", "M1", "A", "MainPicture");
  same.FileTime.dwLowDateTime ^= 0x1000;
  DecodeReplace(ResolvePicturePacket(serverRoot_, kDatabase, same.SaveToString()), record, file);
  EXPECT_EQ(file, jpeg);

  // A file above the limit is not sent: the client keeps what it has.
  EXPECT_EQ(ResolvePicturePacket(serverRoot_, kDatabase, packet, 100), packet + "L");
}

TEST_F(PictureInterface, GridsResolveOnlyTheirPictureColumns) {
  Picture(serverRoot_, "M1", "A", "MainPicture", "jpeg");
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdProductName", dtString);
  const int picture = grid.AddPictureColumn("MainPicture");
  const int withCopy = grid.AddKeyRow("M1", "A", true);
  // M2 keeps an empty picture cell, which has to come back empty rather than with an answer
  // letter.
  grid.AddKeyRow("M2", "", true);
  // No client file exists here, so the packet records a failed search and the server's picture has
  // to replace it.
  const std::string packet = ClientPacket("M1", "A", "MainPicture");
  grid.SetCell(picture, withCopy, packet);
  grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), withCopy, "Kite");
  EXPECT_EQ(ResolvePicturePackets(serverRoot_, kDatabase, grid), RESULT_OK);
  const std::string answer = grid.GetCell(grid.IndexOfColumn("Picture", "MainPicture"), grid.FindProduct("M1", "A"));
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer.back(), 'R');
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("Picture", "MainPicture"), grid.FindProduct("M2", "")), "");
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "stdProductName"), grid.FindProduct("M1", "A")), "Kite");
}

TEST_F(PictureInterface, AlternatePicturesOfAMasterProduct) {
  Picture(serverRoot_, "M1", "A", "Picture_02", "two");
  Picture(serverRoot_, "M1", "A", "Picture_05", "five");
  TRVPictureInfoList list;
  list.Add(TRVPictureInfo());
  EXPECT_EQ(EnumAltMasterPictures(serverRoot_, kDatabase, "M1", list, "A"), 2);
  // The return value counts the pictures found, 2, while the list holds 8 entries whether found or
  // not. The number in the field name is one above the index: entry 1 is Picture_02 and entry 4 is
  // Picture_05.
  ASSERT_EQ(list.Count(), 8);
  EXPECT_EQ(list.GetItem(1).FieldName, "Picture_02");
  EXPECT_EQ(list.GetItem(1).FoundStep, 2);
  EXPECT_EQ(list.GetItem(0).FoundStep, kPictureNotFound);
  EXPECT_EQ(list.GetItem(4).FieldName, "Picture_05");
}

}  // namespace
}  // namespace rv
