// Variant reads with the null rules, and StringList's text and name=value forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "platform/variant.h"

namespace kb {
namespace {

TEST(RuntimeVariant, NullReadsAsEmptyAndZero) {
  const Variant v;
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ("", v.AsString());
  EXPECT_EQ(0, v.AsFloat());
  EXPECT_EQ(0, v.AsInteger());
  EXPECT_EQ(0, v.AsDateTime());
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_TRUE(Variant(nullptr).IsNull());
}

TEST(RuntimeVariant, ReadsConvertBetweenTypes) {
  EXPECT_EQ("1234,5", Variant(1234.5).AsString());
  EXPECT_EQ("42", Variant(42).AsString());
  EXPECT_EQ("True", Variant(true).AsString());
  EXPECT_EQ("05/07/2024", Variant::FromDateTime(EncodeDate(2024, 7, 5)).AsString());
  EXPECT_EQ("05/07/2024 08:04:03",
            Variant::FromDateTime(EncodeDate(2024, 7, 5) + EncodeTime(8, 4, 3)).AsString());
  EXPECT_DOUBLE_EQ(12.5, Variant("12,5").AsFloat());
  EXPECT_EQ(12, Variant("12").AsInteger());
  EXPECT_EQ(12, Variant("12,0").AsInteger());
  EXPECT_EQ(3, Variant(2.5).AsInteger());
  EXPECT_EQ(EncodeDate(2024, 7, 5) + EncodeTime(8, 4, 3),
            Variant("2024-07-05 08:04:03").AsDateTime());
  EXPECT_EQ(EncodeDate(2024, 7, 5) + EncodeTime(8, 4, 0), Variant("05/07/2024 08:04").AsDateTime());
  EXPECT_EQ(EncodeDate(2024, 7, 5), Variant("05/07/2024").AsDateTime());
  EXPECT_TRUE(Variant("S").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
  EXPECT_EQ("\x01\x02", Variant::FromBlob("\x01\x02").AsString());
  EXPECT_EQ(Variant::Type::Blob, Variant::FromBlob("x").type());
}

TEST(RuntimeVariant, TextThatIsNotANumberRaises) {
  EXPECT_THROW(Variant("abc").AsFloat(), EConvertError);
  EXPECT_THROW(Variant("12,5").AsInteger(), EConvertError);
  EXPECT_THROW(Variant("31/02/2024").AsDateTime(), EConvertError);
  EXPECT_THROW(Variant("talvez").AsBoolean(), EConvertError);
}

// A number past the 15 significant digits a double keeps is carried as its exact text: read as
// text it gives every digit; read as a number it is refused by name, never rounded.
TEST(RuntimeVariant, ADecimalKeepsEveryDigitAndIsNeverReadAsADouble) {
  const Variant v = Variant::FromDecimal("12419752978219,14");
  EXPECT_EQ(Variant::Type::Decimal, v.type());
  EXPECT_FALSE(v.IsNull());
  EXPECT_EQ("12419752978219,14", v.AsString());
  EXPECT_EQ("12419752978219,14", v.TextView());
  const char* const kRefused =
      "forma não suportada: número com mais de 15 algarismos significativos lido pelo programa: "
      "12419752978219,14";
  for (const auto& read : std::vector<std::function<void()>>{
           [&] { (void)v.AsFloat(); }, [&] { (void)v.AsInteger(); }, [&] { (void)v.AsDateTime(); },
           [&] { (void)v.AsBoolean(); }}) {
    try {
      read();
      ADD_FAILURE() << "read as a number";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(kRefused, e.what());
    }
  }
  const Variant copy = v;
  EXPECT_EQ(v, copy);
  EXPECT_FALSE(v == Variant("12419752978219,14"));
  const Variant longo = Variant::FromDecimal("33,333333333333333333333333333333333333");
  Variant moved = std::move(Variant(longo));
  EXPECT_EQ("33,333333333333333333333333333333333333", moved.AsString());
}

TEST(RuntimeVariant, EqualityComparesNumbersByValue) {
  EXPECT_EQ(Variant(2), Variant(2.0));
  EXPECT_EQ(Variant(int64_t{7}), Variant(7));
  EXPECT_EQ(Variant(), Variant());
  EXPECT_FALSE(Variant("2") == Variant(2));
  EXPECT_FALSE(Variant() == Variant(""));
  EXPECT_FALSE(Variant::FromDateTime(2) == Variant(2.0));
}

// Every kind of value copied and moved over every other kind (and over itself) keeps its type
// and reads; the source of a copy is left as it was.
TEST(RuntimeVariant, CopiesAndMovesKeepTypeAndValueAcrossKinds) {
  const std::string long_text(40, 'x');  // past the texts kept inside the value
  const std::vector<Variant> kinds = {
      Variant(), Variant(true), Variant(int64_t{-7}), Variant(2.5), Variant("abc"),
      Variant(long_text), Variant(std::string(24, 'y')), Variant(std::string(25, 'z')), Variant(""),
      Variant::FromText(long_text), Variant::FromDateTime(EncodeDate(2024, 3, 15)),
      Variant::FromBlob(std::string("\x01\x00\x02", 3))};
  for (const Variant& from : kinds) {
    for (const Variant& over : kinds) {
      Variant copy = over;
      copy = from;
      EXPECT_EQ(from.type(), copy.type());
      EXPECT_EQ(from.AsString(), copy.AsString());
      EXPECT_TRUE(copy == from);

      Variant source = from;
      Variant moved = over;
      moved = std::move(source);
      EXPECT_EQ(from.type(), moved.type());
      EXPECT_EQ(from.AsString(), moved.AsString());

      Variant built(copy);
      EXPECT_EQ(from.AsString(), built.AsString());
      Variant taken(std::move(built));
      EXPECT_EQ(from.AsString(), taken.AsString());
    }
    Variant self = from;
    const Variant& alias = self;
    self = alias;
    EXPECT_EQ(from.AsString(), self.AsString());
    EXPECT_EQ(from.type(), self.type());
  }
}

TEST(RuntimeStringList, TextUsesCrLfAndSetTextAcceptsEveryLineEnd) {
  StringList list{"select 1", "from dual"};
  EXPECT_EQ("select 1\r\nfrom dual\r\n", list.Text());
  list.SetText("a\nb\r\nc\rd\r\n");
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), list.lines());
  list.SetText("");
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ("", list.Text());
  // Set over a list holding more lines, fewer, and longer ones: only the new text's lines stay.
  const std::string long_line(300, 'q');
  list.SetText(long_line + "\r\n2\r\n3\r\n4\r\n5");
  list.SetText("x\r\n" + long_line + "y");
  EXPECT_EQ((std::vector<std::string>{"x", long_line + "y"}), list.lines());
  list.SetText("one\n\ntwo\nthree\rfour\r\n");
  EXPECT_EQ((std::vector<std::string>{"one", "", "two", "three", "four"}), list.lines());
  list.Add("five");
  list.SetText("only");
  EXPECT_EQ(std::vector<std::string>{"only"}, list.lines());
}

TEST(RuntimeStringList, EditingAndLookups) {
  StringList list{"USER NAME=kemto", "LANGUAGE=2", "plain"};
  list.Insert(0, "first");
  list.Insert(4, "last");
  list.Delete(1);
  EXPECT_EQ((std::vector<std::string>{"first", "LANGUAGE=2", "plain", "last"}), list.lines());
  EXPECT_THROW(list.Delete(9), Exception);
  EXPECT_THROW(list.Insert(9, "x"), Exception);
  EXPECT_EQ(2, list.IndexOf("PLAIN"));
  EXPECT_EQ(-1, list.IndexOf("absent"));
  EXPECT_EQ("2", list.Value("language"));
  EXPECT_TRUE(list.HasName("Language"));
  EXPECT_FALSE(list.HasName("plain"));  // a line without "=" has no value
  EXPECT_EQ("", list.Value("missing"));
  StringList values{"A=1=2", "A=3", "B="};
  EXPECT_EQ("1=2", values.Value("a"));
  EXPECT_TRUE(values.HasName("B"));
  EXPECT_EQ("", values.Value("B"));
}

// Lists made one after another reuse the room the ones before let go of: each must hold exactly
// its own lines, whether shorter, longer or of the same length as the line whose buffer it took,
// and a list moved from or cleared must leave nothing behind in the next.
TEST(RuntimeStringList, ListsMadeOneAfterAnotherHoldTheirOwnLines) {
  const std::string long_line(200, 'x');
  const std::string longer_line(300, 'y');
  const std::string medium_line = "select tipo_pessoa from kemto_mat.fornecedor where codigo = :codigo";
  for (const std::string* line : {&long_line, &medium_line, &longer_line, &long_line, &medium_line}) {
    StringList list;
    list.Add(line->c_str());
    list.Add("short");
    list.Add(std::string(*line));
    EXPECT_EQ((std::vector<std::string>{*line, "short", *line}), list.lines());
  }
  StringList moved_from;
  moved_from.Add(long_line.c_str());
  StringList moved = std::move(moved_from);
  EXPECT_EQ(std::vector<std::string>{long_line}, moved.lines());
  StringList after;
  after.Add(medium_line);
  EXPECT_EQ(std::vector<std::string>{medium_line}, after.lines());
  after.Clear();
  after.Add("x");
  EXPECT_EQ(std::vector<std::string>{"x"}, after.lines());
  StringList copy = moved;
  moved.Clear();
  EXPECT_EQ(std::vector<std::string>{long_line}, copy.lines());
}

}  // namespace
}  // namespace kb
