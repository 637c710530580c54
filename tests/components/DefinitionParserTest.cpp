/*
 * Checks the parser from both sides: one definition holding many kinds of value is compared with
 * the resulting tree, and damaged texts must be refused with an error that names a line.
 */
#include <gtest/gtest.h>

#include "components/DefinitionParser.h"
#include "platform/Exception.h"

TEST(DefinitionParser, ReadsObjectsPropertiesAndEveryKindOfValue) {
    DefinitionObject root = ParseDefinition(u8R"(// a comment
object FormSearch: TFormSearch
  Caption = '商品查詢'
  Left = -230
  Ratio = 1.5
  Quoted = 'it''s'#13#10'next'
  OnCreate = FormCreate
  BorderIcons = [biSystemMenu, biMinimize]
  Items.Strings = ('=' 'Not Like')
  Columns = <
    item
      FieldName = 'PROD_ID'
    end
    item
      FieldName = 'PROD_NAME'
    end>
  object Panel1: TPanel
    object Button1: TButton
    end
  end
end
)");
    EXPECT_EQ(root.name, "FormSearch");
    EXPECT_EQ(root.className, "TFormSearch");
    // The leading comment leaves no trace, and Panel1 counts among the children, not the
    // properties.
    ASSERT_EQ(root.properties.size(), 8u);
    EXPECT_EQ(root.properties[0].value.text, u8"商品查詢");
    EXPECT_EQ(root.properties[1].value.integer, -230);
    EXPECT_DOUBLE_EQ(root.properties[2].value.number, 1.5);
    // A doubled quote stands for one quote, and the character codes 13 and 10 join the quoted
    // pieces around them into a single text.
    EXPECT_EQ(root.properties[3].value.text, "it's\r\nnext");
    // The source says FormCreate, so this also shows that identifiers compare without regard to
    // case.
    EXPECT_TRUE(root.properties[4].value.IsIdentifier("formcreate"));
    ASSERT_EQ(root.properties[5].value.items.size(), 2u);
    EXPECT_EQ(root.properties[5].value.items[1].text, "biMinimize");
    EXPECT_EQ(root.properties[6].name, "Items.Strings");
    EXPECT_EQ(root.properties[6].value.items[1].text, "Not Like");
    ASSERT_EQ(root.properties[7].value.collection.size(), 2u);
    // The first index picks the item and the second its property: the second item's first
    // property.
    EXPECT_EQ(root.properties[7].value.collection[1][0].value.text, "PROD_NAME");
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].name, "Button1");
}

TEST(DefinitionParser, DamagedTextFailsWithTheLine) {
    // In order: a string that is not closed, a property without a value, a missing colon, an outer
    // object without its end, and text after the last end.
    const char* cases[] = {
        "object A: TA\n  Caption = 'open\nend\n",
        "object A: TA\n  Left = \n",
        "object A TA\nend\n",
        "object A: TA\n  object B: TB\nend\n",
        "object A: TA\nend\nextra",
    };
    for (const char* text : cases) {
        try {
            ParseDefinition(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            // Only the start of the message is compared, so the line number itself is not checked
            // here.
            EXPECT_NE(std::string(e.what()).find("Dialog definition, line "), std::string::npos) << e.what();
        }
    }
}
