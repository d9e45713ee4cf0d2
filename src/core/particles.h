#pragma once
// Korean particles chosen by the word they follow: 을/를, 은/는, 이/가 and
// 과/와 take their first form after a syllable that ends in a consonant
// (받침) and their second after a vowel. A number is read as Korean numerals
// read it, a Latin letter as its name; closing quotes and brackets are looked
// through. Messages never show both forms ("을(를)").
#include <QString>

namespace vimbo {

enum class Particle { Object, Topic, Subject, With };

// Whether the word, read aloud, ends in a consonant.
bool endsInConsonant(const QString& word);
// The particle alone ("를").
QString particleAfter(const QString& word, Particle particle);
// The word with its particle ("전표 240510-2를").
QString withParticle(const QString& word, Particle particle);

}  // namespace vimbo
