// The built-in quotations, one per line: the words, " - ", then who said or
// wrote them, with their years or ", " and a short description or the title of
// the work in single quotes. Only words long out of copyright, and proverbs.
#include "content/riddles.h"

#include <iterator>

namespace kartavel {
namespace {

// clang-format off
constexpr const char *kQuotations[] = {
    // Learning and curiosity
    "Knowledge is power. - Francis Bacon (1561-1626)",
    "Reading maketh a full man; conference a ready man; and writing an exact man. - Francis Bacon, 'Of Studies'",
    "Travel, in the younger sort, is a part of education; in the elder, a part of experience. - Francis Bacon, 'Of Travel'",
    "The unexamined life is not worth living. - Socrates (c. 470-399 BC)",
    "The beginning is the most important part of any work. - Plato, 'The Republic'",
    "Philosophy begins in wonder. - Plato, 'Theaetetus'",
    "One swallow does not make a summer. - Aristotle, 'Nicomachean Ethics'",
    "It is not possible to step twice into the same river. - Heraclitus (c. 535-475 BC)",
    "While we teach, we learn. - Seneca (c. 4 BC-AD 65)",
    "Seize the day. - Horace, 'Odes'",
    "Fortune favours the bold. - Virgil, 'Aeneid'",
    "If you have a garden in your library, nothing will be lacking. - Cicero (106-43 BC)",
    "Know thyself. - Inscription at the Temple of Apollo, Delphi",
    "There is always something new out of Africa. - Pliny the Elder, 'Natural History'",
    "Learning without thought is labour lost; thought without learning is perilous. - Confucius, 'The Analects'",
    "Is it not pleasant to learn with a constant perseverance and application? - Confucius, 'The Analects'",
    "A journey of a thousand miles begins with a single step. - Lao Tzu, 'Tao Te Ching'",
    "If I have seen further it is by standing on the shoulders of giants. - Isaac Newton (1643-1727)",
    "Nature is pleased with simplicity. - Isaac Newton, 'Principia'",
    "Imagination is more important than knowledge. - Albert Einstein (1879-1955)",
    "Nature does nothing in vain. - Aristotle, 'Politics'",
    "Knowledge comes, but wisdom lingers. - Alfred Tennyson, 'Locksley Hall'",
    "One never notices what has been done; one can only see what remains to be done. - Marie Curie (1867-1934)",
    "In the fields of observation, chance favours only the prepared mind. - Louis Pasteur (1822-1895)",

    // Leaders and citizens
    "The only thing we have to fear is fear itself. - Franklin D. Roosevelt (1882-1945)",
    "With malice toward none, with charity for all. - Abraham Lincoln (1809-1865)",
    "It is better to offer no excuse than a bad one. - George Washington (1732-1799)",
    "I cannot live without books. - Thomas Jefferson (1743-1826)",
    "Honesty is the first chapter in the book of wisdom. - Thomas Jefferson (1743-1826)",
    "If there is no struggle, there is no progress. - Frederick Douglass (1818-1895)",
    "Failure is impossible. - Susan B. Anthony (1820-1906)",
    "Well done is better than well said. - Benjamin Franklin, 'Poor Richard's Almanack'",
    "Lost time is never found again. - Benjamin Franklin, 'Poor Richard's Almanack'",
    "Diligence is the mother of good luck. - Benjamin Franklin, 'Poor Richard's Almanack'",
    "An ounce of prevention is worth a pound of cure. - Benjamin Franklin (1706-1790)",

    // Plays and poems
    "To be, or not to be: that is the question. - William Shakespeare, 'Hamlet'",
    "Brevity is the soul of wit. - William Shakespeare, 'Hamlet'",
    "All the world's a stage, and all the men and women merely players. - William Shakespeare, 'As You Like It'",
    "Though she be but little, she is fierce. - William Shakespeare, 'A Midsummer Night's Dream'",
    "Why, then the world's mine oyster. - William Shakespeare, 'The Merry Wives of Windsor'",
    "No man is an island, entire of itself. - John Donne (1572-1631)",
    "To err is human, to forgive divine. - Alexander Pope, 'An Essay on Criticism'",
    "When a man is tired of London, he is tired of life. - Samuel Johnson (1709-1784)",
    "Vision is the art of seeing things invisible. - Jonathan Swift (1667-1745)",
    "We never know the worth of water till the well is dry. - Thomas Fuller, 'Gnomologia'",
    "To see a world in a grain of sand and a heaven in a wild flower. - William Blake, 'Auguries of Innocence'",
    "I wandered lonely as a cloud. - William Wordsworth (1770-1850)",
    "Come forth into the light of things, let Nature be your teacher. - William Wordsworth, 'The Tables Turned'",
    "Water, water, every where, nor any drop to drink. - Samuel Taylor Coleridge, 'The Rime of the Ancient Mariner'",
    "My heart's in the Highlands, my heart is not here. - Robert Burns (1759-1796)",
    "If Winter comes, can Spring be far behind? - Percy Bysshe Shelley, 'Ode to the West Wind'",
    "A thing of beauty is a joy for ever. - John Keats, 'Endymion'",
    "Into each life some rain must fall. - Henry Wadsworth Longfellow, 'The Rainy Day'",
    "Hope is the thing with feathers that perches in the soul. - Emily Dickinson (1830-1886)",
    "There is no frigate like a book to take us lands away. - Emily Dickinson (1830-1886)",
    "Afoot and light-hearted I take to the open road, healthy, free, the world before me. - Walt Whitman, 'Song of the Open Road'",
    "Who has seen the wind? Neither I nor you. - Christina Rossetti (1830-1894)",
    "The world is so full of a number of things, I'm sure we should all be as happy as kings. - Robert Louis Stevenson, 'A Child's Garden of Verses'",
    "The Owl and the Pussy-cat went to sea in a beautiful pea-green boat. - Edward Lear (1812-1888)",
    "I keep six honest serving-men (they taught me all I knew); their names are What and Why and When and How and Where and Who. - Rudyard Kipling, 'Just So Stories'",

    // Stories
    "Begin at the beginning, and go on till you come to the end: then stop. - Lewis Carroll, 'Alice's Adventures in Wonderland'",
    "Curiouser and curiouser! - Lewis Carroll, 'Alice's Adventures in Wonderland'",
    "It's no use going back to yesterday, because I was a different person then. - Lewis Carroll, 'Alice's Adventures in Wonderland'",
    "Why, sometimes I've believed as many as six impossible things before breakfast. - Lewis Carroll, 'Through the Looking-Glass'",
    "It was the best of times, it was the worst of times. - Charles Dickens, 'A Tale of Two Cities'",
    "I declare after all there is no enjoyment like reading! - Jane Austen, 'Pride and Prejudice'",
    "I'm not afraid of storms, for I'm learning how to sail my ship. - Louisa May Alcott, 'Little Women'",
    "There is no place like home. - L. Frank Baum, 'The Wonderful Wizard of Oz'",
    "Just living is not enough. One must have sunshine, freedom, and a little flower. - Hans Christian Andersen (1805-1875)",
    "Second to the right, and straight on till morning. - J. M. Barrie, 'Peter and Wendy'",
    "There is nothing, absolute nothing, half so much worth doing as simply messing about in boats. - Kenneth Grahame, 'The Wind in the Willows'",
    "If you look the right way, you can see that the whole world is a garden. - Frances Hodgson Burnett, 'The Secret Garden'",
    "Isn't it nice to think that tomorrow is a new day with no mistakes in it yet? - L. M. Montgomery, 'Anne of Green Gables'",
    "It is not down in any map; true places never are. - Herman Melville, 'Moby-Dick'",
    "I am no bird; and no net ensnares me. - Charlotte Bront\u00eb, 'Jane Eyre'",
    "The sea is everything. It covers seven tenths of the terrestrial globe. - Jules Verne, 'Twenty Thousand Leagues Under the Sea'",
    "Slow and steady wins the race. - Aesop, 'The Tortoise and the Hare'",
    "Necessity is the mother of invention. - Aesop, 'The Crow and the Pitcher'",
    "Look before you leap. - Aesop, 'The Fox and the Goat'",

    // Travellers, explorers and the outdoors
    "To travel is to live. - Hans Christian Andersen (1805-1875)",
    "For my part, I travel not to go anywhere, but to go. I travel for travel's sake. - Robert Louis Stevenson, 'Travels with a Donkey'",
    "To travel hopefully is a better thing than to arrive. - Robert Louis Stevenson (1850-1894)",
    "Travel is fatal to prejudice, bigotry, and narrow-mindedness. - Mark Twain, 'The Innocents Abroad'",
    "Always do right. This will gratify some people and astonish the rest. - Mark Twain (1835-1910)",
    "Heaven is under our feet as well as over our heads. - Henry David Thoreau, 'Walden'",
    "We need the tonic of wildness. - Henry David Thoreau, 'Walden'",
    "Earth laughs in flowers. - Ralph Waldo Emerson (1803-1882)",
    "Nothing great was ever achieved without enthusiasm. - Ralph Waldo Emerson (1803-1882)",
    "The first wealth is health. - Ralph Waldo Emerson, 'The Conduct of Life'",
    "The mountains are calling and I must go. - John Muir (1838-1914)",
    "I have not told half of what I saw. - Marco Polo (1254-1324)",
    "Ambition leads me not only farther than any other man has been before me, but as far as I think it possible for man to go. - James Cook (1728-1779)",
    "Dr. Livingstone, I presume? - Henry Morton Stanley (1841-1904)",
    "Because it's there. - George Mallory, asked why he wanted to climb Mount Everest",

    // Proverbs
    "Fall seven times, stand up eight. - Japanese proverb",
    "Many hands make light work. - Proverb",
    "Where there's a will, there's a way. - Proverb",
    "Practice makes perfect. - Proverb",
    "East or West, home is best. - Proverb",
    "Rome was not built in a day. - Proverb",
    "All roads lead to Rome. - Proverb",
    "Actions speak louder than words. - Proverb",
};
// clang-format on

static_assert(std::size(kQuotations) == kQuotationCount);

} // namespace

// Returns the built-in quotations as a QStringList in the order of kQuotations. The list is built
// on the first call and kept for the life of the program, and every caller gets a reference to the
// same list.
const QStringList &BuiltInQuotations()
{
    // C++ guarantees that this initializer runs only once, even when the first calls come from
    // several threads at the same time.
    static const QStringList list = [] {
        QStringList l;
        // The static_assert above ties kQuotationCount to the array's length, so this reserves
        // exactly the room the loop fills.
        l.reserve(kQuotationCount);
        for (const char *text : kQuotations)
            l.append(QString::fromUtf8(text));
        return l;
    }();
    // The reference stays valid after return because the list is static.
    return list;
}

} // namespace kartavel
