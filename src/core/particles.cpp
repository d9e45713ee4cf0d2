#include "core/particles.h"

namespace vimbo {

bool endsInConsonant(const QString& word) {
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
        const QChar c = word.at(i);
        const char16_t u = c.unicode();
        if (u >= 0xAC00 && u <= 0xD7A3) return (u - 0xAC00) % 28 != 0;
        // 영, 일, 삼, 육, 칠, 팔, 십, 백, 천, 만 end in a consonant; 이, 사, 오, 구 do not.
        if (c.isDigit()) return QStringLiteral("013678").contains(c);
        // The names of l, m, n, r end in a consonant (엘, 엠, 엔, 알).
        if (c.isLetter() && c.unicode() < 0x80) return QStringLiteral("lmnrLMNR").contains(c);
        // Quotes, brackets, blanks and dots do not count.
    }
    return false;
}

QString particleAfter(const QString& word, Particle particle) {
    const bool consonant = endsInConsonant(word);
    switch (particle) {
        case Particle::Object:
            return consonant ? QStringLiteral("을") : QStringLiteral("를");
        case Particle::Topic:
            return consonant ? QStringLiteral("은") : QStringLiteral("는");
        case Particle::Subject:
            return consonant ? QStringLiteral("이") : QStringLiteral("가");
        case Particle::With:
            return consonant ? QStringLiteral("과") : QStringLiteral("와");
    }
    return {};
}

QString withParticle(const QString& word, Particle particle) {
    return word + particleAfter(word, particle);
}

}  // namespace vimbo
